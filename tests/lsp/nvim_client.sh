#!/usr/bin/env bash
# neovim's own LSP client against tovrik-lsp: it opens members of a copy of a fixture project,
# asks for a definition across modules (also from a line with Japanese text before the name)
# and for references, and writes what it got; the answers are checked here.
#   nvim_client.sh TOVRIK_LSP PROJECT_FOLDER
set -euo pipefail
server=$1
fixture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$fixture" "$work/p"
export TOVRIK_LSP=$server TOVRIK_ROOT=$work/p TOVRIK_ANSWERS=$work/answers
cat >"$work/client.lua" <<'LUA'
local root = os.getenv('TOVRIK_ROOT')
local lines = {}
local function say(s) table.insert(lines, s) end
-- The members are CP932: the buffers hold them as UTF-8, as the server sends its text.
vim.o.fileencodings = 'cp932'
local ready = false
local id = vim.lsp.start_client({
  name = 'tovrik',
  cmd = { os.getenv('TOVRIK_LSP') },
  root_dir = root,
  on_init = function() ready = true end,
})
if not id or not vim.wait(10000, function() return ready end, 20) then
  say('no server')
else
  local client = vim.lsp.get_client_by_id(id)
  local function open(name)
    vim.cmd('edit ' .. vim.fn.fnameescape(root .. '/' .. name))
    local buf = vim.api.nvim_get_current_buf()
    vim.lsp.buf_attach_client(buf, id)
    return buf
  end
  local function where(loc)
    local file = vim.fn.fnamemodify(vim.uri_to_fname(loc.uri), ':t')
    return file .. ' ' .. loc.range.start.line .. ':' .. loc.range.start.character
  end
  local function ask(what, buf, method, line, character, extra)
    local params = { textDocument = { uri = vim.uri_from_bufnr(buf) },
                     position = { line = line, character = character } }
    for k, v in pairs(extra or {}) do params[k] = v end
    local answer = client.request_sync(method, params, 10000, buf)
    if not answer or answer.err then
      say(what .. ' error')
      return
    end
    local places = {}
    for _, loc in ipairs(answer.result or {}) do table.insert(places, where(loc)) end
    table.sort(places)
    for _, p in ipairs(places) do say(what .. ' ' .. p) end
  end
  local main = open('modMain.bas')
  ask('definition', main, 'textDocument/definition', 26, 18)
  ask('references', main, 'textDocument/references', 42, 12,
      { context = { includeDeclaration = true } })
  local util = open('modUtil.bas')
  ask('japanese', util, 'textDocument/definition', 12, 8)
  client.stop()
end
vim.fn.writefile(lines, os.getenv('TOVRIK_ANSWERS'))
vim.cmd('qall!')
LUA
cd "$work"
nvim --headless -u NONE -i NONE -n -c "luafile $work/client.lua" </dev/null >"$work/nvim.log" 2>&1 || true
cat >"$work/expected" <<'EXPECTED'
definition modUtil.bas 3:11
references modMain.bas 27:4
references modMain.bas 42:11
references modUtil.bas 4:4
japanese modUtil.bas 7:24
EXPECTED
if ! diff -u "$work/expected" "$work/answers"; then
    cat "$work/nvim.log" >&2 || true
    exit 1
fi
