// The scan and the extraction on a module as large as VB allows, in-process, and the
// command-line lister against ctags and grep as whole processes, measured side by side.
//
//   tovrik_bench [benchmark flags] [--rounds N] [--no-compare] [--lister PATH]
//   tovrik_bench --generate FILE
//   tovrik_bench --memory [--size MB]
//
// --lister times another build of tovrik-list in the comparison, to try a change out.

#include "core/text/codec.h"
#include "core/text/encoding.h"
#include "core/source/extract.h"
#include "core/programstate.h"
#include "core/source/reader.h"
#include "core/reporter.h"
#include "cli/lister.h"
#include "core/project/filekinds.h"
#include "tests/support/spawn.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>


namespace tovrik {
namespace {

// ---------------------------------------------------------------------------------------
// The module generator

constexpr int kModuleLines = 65534; // the most lines a VB module may have
// A goal for the average length, not the exact count: generateModule divides the free lines by it
// and then draws sizes around the result.
constexpr int kTargetProcedures = 2000;

// CP932 phrases for comments and string literals. Several have "\" (0x5C) as a trail
// byte, the classic trap for byte-wise scanners.
constexpr std::array<std::string_view, 17> kPhrases = {
    "\x8c\xda\x8b\x71\x83\x66\x81\x5b\x83\x5e\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xde", // 顧客デー..
    "\x8d\x87\x8c\x76\x8b\xe0\x8a\x7a\x82\xf0\x8c\x76\x8e\x5a\x82\xb7\x82\xe9", // 合計金額を計算する
    "\x83\x47\x83\x89\x81\x5b\x8f\x88\x97\x9d",                                 // エラー処理
    "\x89\xe6\x96\xca\x82\xf0\x8d\x58\x90\x56\x82\xb5\x82\xdc\x82\xb7", // 画面を更新します
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9"
    "\x82\xf1",                                         // ファイルが見つかりません
    "\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd", // 保存しました
    "\x95\x5c\x8e\xa6",                                 // 表示
    "\x83\x5c\x83\x74\x83\x67",                         // ソフト
    "\x97\x5c\x92\xe8",                                 // 予定
    "\x8f\x88\x97\x9d",                                 // 処理
    "\x93\xfa\x96\x7b\x8c\xea",                         // 日本語
    "\x8a\x54\x97\x76",                                 // 概要
    "\x88\xf8\x90\x94",                                 // 引数
    "\x96\xdf\x82\xe8\x92\x6c",                         // 戻り値
    "\x92\x8d\x88\xd3\x3a\x20\x8c\xc4\x82\xd1\x8f\x6f\x82\xb5\x91\x4f\x82\xc9\x8f\x89\x8a\xfa"
    "\x89\xbb\x82\xb7\x82\xe9\x82\xb1\x82\xc6", // 注意: 呼び出し前に初期化すること
    "\x8a\x6d\x94\x46",                         // 確認
    "\x8b\xe0\x8a\x7a",                         // 金額
};

// clang-format off
constexpr std::array<std::string_view, 12> kVerbs = {
    "Calc", "Load", "Save", "Update", "Draw", "Check",
    "Parse", "Format", "Find", "Clear", "Build", "Apply"};
// A noun follows a verb in a procedure's name, as in CalcItem7, and stands alone before the
// position in a parameter's, as in Item0.
constexpr std::array<std::string_view, 10> kNouns = {
    "Item", "Customer", "Order", "Total", "Record",
    "Grid", "Report", "Price", "Stock", "Text"};
constexpr std::array<std::string_view, 6> kTypes = {
    "Long", "Integer", "String", "Double", "Boolean", "Variant"};
// clang-format on

struct GeneratedModule
{
    // CP932 text with CRLF line ends, kept as raw bytes so that it reaches the disk unchanged.
    std::string bytes;
    int lines = 0;
    int procedures = 0;
    std::string nearEndName; ///< a procedure close to the end, as the list names it
};

// Appends lines to a GeneratedModule that it holds by reference, so the module must outlive the
// writer. All random choices come from its one generator: an extra or missing pick() anywhere
// changes everything written after it.
class ModuleWriter
{
public:
    explicit ModuleWriter(GeneratedModule &out) : m_out(out) {}

    // The text must be one physical line without its line end. A break inside it would leave the
    // count too low, and generateModule sizes the procedures by that count.
    void line(std::string_view text)
    {
        m_out.bytes += text;
        m_out.bytes += "\r\n";
        ++m_out.lines;
    }
    int lines() const { return m_out.lines; }

    // mt19937's sequence is fixed by the standard, unlike the distributions', so the
    // module is the same everywhere.
    unsigned pick(unsigned n) { return static_cast<unsigned>(m_rng() % n); }
    // True for percent of the 100 possible picks: chance(5) holds for 0 to 4.
    bool chance(unsigned percent) { return pick(100) < percent; }
    std::string phrase() { return std::string(kPhrases[pick(kPhrases.size())]); }

private:
    GeneratedModule &m_out;
    // The fixed seed makes each run of the program build the same bytes, so timings from different
    // runs are over the same module.
    std::mt19937 m_rng{20240607u};
};

// Writes the 27 lines ahead of the first procedure. The statements of writeStatement use names
// declared here, such as m_total, m_name, Counts, MAX_ITEMS, APP_TITLE and Sleep, so a renamed
// declaration has to be renamed there too.
void writeDeclarations(ModuleWriter &w)
{
    w.line("Attribute VB_Name = \"modBench\"");
    w.line("Option Explicit");
    w.line("'");
    w.line("' " + std::string(kPhrases[11]) + ": " + std::string(kPhrases[0]));
    w.line("'");
    w.line("Private Declare Function GetTickCount Lib \"kernel32\" () As Long");
    w.line("Public Declare Sub Sleep Lib \"kernel32\" (ByVal dwMilliseconds As Long)");
    // One declaration over three physical lines, joined by the trailing space and underscore; it
    // counts as three towards the module's length.
    w.line("Private Declare Function GetPrivateProfileString Lib \"kernel32\" Alias _");
    w.line("    \"GetPrivateProfileStringA\" (ByVal lpApplicationName As String, _");
    w.line("    ByVal lpKeyName As Any, ByVal lpDefault As String) As Long");
    w.line("Private Const MAX_ITEMS As Long = 1000");
    w.line("Public Const APP_TITLE As String = \"" + std::string(kPhrases[7]) + "\"");
    w.line("Public Counts(10) As Integer");
    w.line("Private m_total As Currency ' " + std::string(kPhrases[16]));
    w.line("Private m_name As String");
    w.line("");
    w.line("Public Type ItemRecord");
    w.line("    Code As Long");
    w.line("    Name As String * 40 ' " + std::string(kPhrases[6]));
    w.line("    Price As Currency");
    w.line("End Type");
    w.line("");
    w.line("Public Enum ItemState");
    w.line("    isNew = 0");
    w.line("    isSaved = 1");
    w.line("End Enum");
    w.line("");
}

// Builds a list of 0 to 4 parameters, such as "(ByVal Item0 As Long, Optional Text1 As String)".
// The position added to the noun keeps the names apart when the same noun is drawn twice.
std::string paramList(ModuleWriter &w)
{
    const unsigned count = w.pick(5);
    std::string p = "(";
    for (unsigned i = 0; i < count; ++i) {
        if (i > 0)
            p += ", ";
        // Just the last parameter may become Optional, since VB wants all parameters after an
        // optional one to be optional as well. The chance is drawn for that last one alone.
        if (i + 1 == count && w.chance(20))
            p += "Optional ";
        else
            p += w.chance(60) ? "ByVal " : "ByRef ";
        p += std::string(kNouns[w.pick(kNouns.size())]) + std::to_string(i);
        p += " As " + std::string(kTypes[w.pick(kTypes.size())]);
    }
    return p + ")";
}

/// One body line and the lines a block needs around it; returns the lines written.
int writeStatement(ModuleWriter &w, int room)
{
    // Blocks need three lines. With less room, a pick of 0 or 1 falls through to the default of
    // the switch, so the return value never exceeds room as long as room is at least 1.
    const unsigned what = w.pick(10);
    if (room >= 3 && what == 0) {
        w.line("    For i = 1 To MAX_ITEMS");
        w.line("        m_total = m_total + Counts(i Mod 10)");
        w.line("    Next i");
        return 3;
    }
    if (room >= 3 && what == 1) {
        w.line("    If m_total > 0 Then ' " + w.phrase());
        w.line("        MsgBox \"" + w.phrase() + "\", vbExclamation, APP_TITLE");
        w.line("    End If");
        return 3;
    }
    switch (what) {
    case 2:
        w.line("    ' " + w.phrase());
        break;
    case 3:
        w.line("    s = \"" + w.phrase() + "\" & CStr(m_total)");
        break;
    case 4:
        w.line("\tm_name = Trim$(m_name) ' " + w.phrase()); // some editors leave tabs
        break;
    case 5:
        w.line("    Call Sleep(10)");
        break;
    case 6:
        w.line("    Debug.Print \"" + w.phrase() + "\"; m_total");
        break;
    // Reached by picks 7 to 9, and by 0 and 1 when a block would not fit.
    default:
        w.line("    m_total = m_total * 2 + " + std::to_string(w.pick(1000)));
        break;
    }
    return 1;
}

// The index is different for each call from generateModule, so two procedures share a base name
// only when a Property Let is paired with its Get.
std::string baseName(ModuleWriter &w, int index)
{
    if (w.chance(5))
        return w.phrase() + std::to_string(index); // VB allows Japanese identifiers
    // Two statements rather than one expression: C++ leaves open which operand of + is evaluated
    // first, so the two picks could change places between compilers and the module would differ.
    const std::string_view verb = kVerbs[w.pick(kVerbs.size())];
    const std::string_view noun = kNouns[w.pick(kNouns.size())];
    return std::string(verb) + std::string(noun) + std::to_string(index);
}

enum class ProcKind { Sub, Function, PropertyGet, PropertyLet };

/// Writes one procedure of exactly lines lines (at least 6); returns its name as listed.
std::string writeProcedure(ModuleWriter &w, const std::string &base, ProcKind kind, int lines)
{
    static constexpr std::array<std::string_view, 4> kScopes = {"", "Public ", "Private ",
                                                                "Friend "};
    // No scope word in 10 % of the cases, Friend in 12 % of the remaining 90 % (10.8 % of all),
    // and the other 79.2 % shared evenly between Public and Private.
    const std::string scope(kScopes[w.chance(10) ? 0 : w.chance(12) ? 3 : 1 + w.pick(2)]);
    const std::string statics = w.chance(3) ? "Static " : "";

    std::string keyword;
    std::string endLine = "End Property";
    std::string name = base;
    std::string params;
    std::string tail;
    switch (kind) {
    case ProcKind::Sub:
        keyword = "Sub ";
        endLine = "End Sub";
        params = paramList(w);
        break;
    case ProcKind::Function:
        keyword = "Function ";
        endLine = "End Function";
        params = paramList(w);
        tail = " As " + std::string(kTypes[w.pick(kTypes.size())]);
        break;
    case ProcKind::PropertyGet:
        keyword = "Property Get ";
        // The returned name carries Get or Let before the base, while the header is written from
        // keyword and base. Without the prefix the two halves of a property would have the same
        // name.
        name = "Get " + base;
        params = "()";
        tail = " As Variant";
        break;
    case ProcKind::PropertyLet:
        keyword = "Property Let ";
        name = "Let " + base;
        params = "(ByVal vNewValue As Variant)";
        break;
    }

    int used = 0;
    // Six lines are set aside: up to two for the header, two Dim lines, the end line and the blank
    // one. With lines at 6 no comment is written; from 9 up, the full 0 to 3 are possible.
    const int comments = std::min(static_cast<int>(w.pick(4)), lines - 6);
    for (int c = 0; c < comments; ++c, ++used)
        w.line(c == 0 ? "' " + std::string(kPhrases[11]) + ": " + w.phrase() : "' " + w.phrase());

    const std::string header = scope + statics + keyword + base;
    // A Property Let keeps its one value parameter, so it is left out. For the other kinds the two
    // fixed parameters replace the list drawn above, which is then dropped but has already used up
    // its random numbers.
    if (kind != ProcKind::PropertyLet && w.chance(4)) {
        // A header continued on the next line.
        w.line(header + "(ByVal first As Long, _");
        w.line("        ByVal second As Long)" + tail);
        used += 2;
    } else {
        w.line(header + params + tail);
        ++used;
    }
    w.line("    Dim i As Long");
    w.line("    Dim s As String");
    used += 2;
    // The end line and the blank line after it are still to come.
    while (used < lines - 2)
        used += writeStatement(w, lines - 2 - used);
    w.line(endLine);
    w.line("");
    return name;
}

// Writes the declarations and then procedures of random size until the module has exactly
// kModuleLines lines. The length is steered by counting down what is left, so the number of
// procedures is a result, not an input.
GeneratedModule generateModule()
{
    GeneratedModule module;
    // Room for 3 MiB up front saves copying the text again and again while it grows.
    module.bytes.reserve(3u << 20);
    ModuleWriter w(module);
    writeDeclarations(w);

    // With 27 lines of declarations this is 65507 / 2000 = 32, rounded down, and the spread is 16,
    // so ordinary procedures run from 16 to 48 lines.
    const int average = (kModuleLines - w.lines()) / kTargetProcedures;
    const int spread = average / 2;
    std::string propertyBase; // set while a Property Let is owed to the last Get
    for (int index = 0;; ++index) {
        const int left = kModuleLines - w.lines();
        int size = average - spread + static_cast<int>(w.pick(2 * spread + 1));
        // The last procedure takes exactly what is left, so the count comes out exact.
        const bool last = left < 2 * (average + spread);
        // The limit is 2 * (32 + 16) = 96 lines. The procedure before started with at least 96
        // left and took at most 48, so the last one gets 48 to 95 lines, well above the six that
        // writeProcedure needs.
        if (last)
            size = left;

        ProcKind kind = ProcKind::PropertyLet;
        std::string base = propertyBase;
        if (propertyBase.empty()) {
            const unsigned k = w.pick(100);
            // 45 % Sub, 35 % Function and 20 % Property Get. A Property Let is not drawn; it
            // follows from the Get before it.
            kind = k < 45 ? ProcKind::Sub : k < 80 ? ProcKind::Function : ProcKind::PropertyGet;
            base = baseName(w, index);
        }
        const std::string name = writeProcedure(w, base, kind, size);
        ++module.procedures;
        // A Get hands its base name to the next round, which then writes the matching Let. Any
        // other kind empties it, so a pair is followed by a fresh draw.
        propertyBase = kind == ProcKind::PropertyGet ? base : std::string();
        // Overwritten by each Sub or Function that starts within the last 20 * 32 = 640 lines, so
        // the final value is the last such procedure in the module. Property procedures are passed
        // over.
        if ((kind == ProcKind::Sub || kind == ProcKind::Function) && left < 20 * average)
            module.nearEndName = name;
        if (last)
            break;
    }
    return module;
}

// Binary mode keeps the CRLF ends and the CP932 bytes as they are on any platform. A file that
// could not be opened makes the write fail too, so one check at the end covers both.
bool writeFile(const std::string &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// ---------------------------------------------------------------------------------------
// In-process benchmarks

std::string g_path; // the generated module
// Raw CP932 bytes, as in the file. main sets this and g_path before it runs the benchmarks, which
// read them as globals because their functions take no arguments of ours.
std::string g_nearEndName;

// Messages go to stderr, apart from the result tables on stdout. The benchmarks expect none, so
// anything printed here is a sign that a measured call did not go as planned.
class QuietReporter : public Reporter
{
public:
    void showMessage(const Message &message) override
    {
        std::cerr << "unexpected message: " << message.text << '\n';
    }
    void setBusy(bool) override {}
};

// The argument 0 or 1 switches ProcSort off or on. Setting up the state and asking for the file
// size happen before the loop and stay out of the timing; one state serves all iterations, and the
// entry count is read from it afterwards.
void BM_ReadProcList(benchmark::State &st)
{
    ProgramState state;
    state.CurrentFilePath = g_path;
    state.CurrentFileExt = FileExtensionOf(g_path);
    state.options.ProcSort = st.range(0) != 0;
    QuietReporter reporter;
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(g_path));
    for (auto _ : st) {
        const ScanResult r = ReadProcList(state, g_path, reporter);
        benchmark::DoNotOptimize(r);
    }
    st.SetBytesProcessed(bytes * st.iterations());
    st.counters["entries"] = static_cast<double>(state.procTable.size());
}
BENCHMARK(BM_ReadProcList)->ArgName("sort")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GetProcSourceNearEnd(benchmark::State &st)
{
    QuietReporter reporter;
    for (auto _ : st) {
        const SourceText t = GetProcSource(g_nearEndName, g_path, reporter);
        // Checked in each iteration, because a failed lookup could be far quicker than a real
        // extraction and would pass for a good time. After SkipWithError the loop has to be left
        // by hand.
        if (t.status != SourceStatus::Ok) {
            st.SkipWithError("the procedure near the end was not found");
            break;
        }
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_GetProcSourceNearEnd)->Unit(benchmark::kMillisecond);

// What the lister does inside its process: the difference to the whole-process time is
// start-up and the loader.
void BM_ListerScanInProcess(benchmark::State &st)
{
    // The same subcommand and option as in compareProcesses, so that the two times can be set
    // against each other. The program name is not part of the list.
    const std::vector<std::string> args = {"scan", "--no-sort", g_path};
    for (auto _ : st) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = runLister(args, out, err);
        if (status != 0) {
            st.SkipWithError("tovrik-list scan failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ListerScanInProcess)->Unit(benchmark::kMillisecond);

// Decoding a page other than CP932: the tables against iconv, on the module as GBK.
const std::string &moduleAsGbk()
{
    // Converted on the first call and then kept. Both benchmarks call this ahead of their loops,
    // so the conversion is not timed, and g_path must already name the written file by then.
    static const std::string gbk = [] {
        std::ifstream in(g_path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return encodeFromUtf8(Encoding::Cp936, cp932ToUtf8(bytes.str()));
    }();
    return gbk;
}

void BM_DecodeGbkTables(benchmark::State &st)
{
    const std::string &gbk = moduleAsGbk();
    for (auto _ : st)
        benchmark::DoNotOptimize(decodeToUtf8(Encoding::Cp936, gbk));
    // Throughput counts the GBK bytes read, not the UTF-8 produced; the iconv variant counts the
    // same, so their rates can be compared.
    st.SetBytesProcessed(static_cast<std::int64_t>(gbk.size()) * st.iterations());
}
BENCHMARK(BM_DecodeGbkTables)->Unit(benchmark::kMillisecond);

void BM_DecodeGbkIconv(benchmark::State &st)
{
    const std::string &gbk = moduleAsGbk();
    for (auto _ : st) {
        // As a decoder on iconv would: a converter per file, one call for the whole buffer.
        iconv_t cd = iconv_open("UTF-8", "CP936");
        // Twice the input is enough here: ASCII stays one byte and a two-byte character becomes
        // three in UTF-8.
        std::string out(gbk.size() * 2, '\0');
        // iconv takes a pointer to non-const input but does not write through it; the shared GBK
        // text stays as it was.
        char *src = const_cast<char *>(gbk.data());
        char *dst = out.data();
        std::size_t left = gbk.size();
        std::size_t room = out.size();
        iconv(cd, &src, &left, &dst, &room);
        // iconv counts room down by what it writes, so size minus room is the length of the
        // output. With 100 bytes of buffer and 40 left over, 60 are kept.
        out.resize(out.size() - room);
        iconv_close(cd);
        benchmark::DoNotOptimize(out);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(gbk.size()) * st.iterations());
}
BENCHMARK(BM_DecodeGbkIconv)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------
// The scan with detection against the scan alone, in-process and interleaved

double median(std::vector<double> v)
{
    // Sorts its own copy, so the caller's values keep their order. An even count averages the
    // middle two: 1, 2, 4, 9 give 3. The list must not be empty; main's demand for at least one
    // round sees to that.
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

/// What "--encoding auto" adds to a scan: reading the prefix and detecting.
void compareDetection(int rounds)
{
    // Both variants scan with this one state and the same options, so that the reading and
    // detecting of the prefix is the difference between them.
    ProgramState state;
    state.CurrentFilePath = g_path;
    state.CurrentFileExt = FileExtensionOf(g_path);
    state.options.ProcSort = false;
    QuietReporter reporter;
    std::vector<double> plain, detecting;
    Encoding found = Encoding::Ascii;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            // The order swaps each round: round 0 runs detection and scan first, round 1 the plain
            // scan. Neither variant then gains by always coming second, with the file freshly
            // cached.
            const bool detect = (k + r) % 2 == 0;
            const auto start = std::chrono::steady_clock::now();
            if (detect) {
                std::ifstream in(g_path, std::ios::binary);
                std::string prefix(kDetectionPrefix, '\0');
                in.read(prefix.data(), static_cast<std::streamsize>(prefix.size()));
                // A file shorter than the prefix fills just part of the buffer. Without the cut,
                // the zero bytes behind it would be taken for file content by the detection.
                prefix.resize(static_cast<std::size_t>(in.gcount()));
                found = detectEncoding(prefix);
            }
            benchmark::DoNotOptimize(ReadProcList(state, g_path, reporter));
            (detect ? detecting : plain).push_back(msSince(start));
        }
    }
    const double ratio = median(detecting) / median(plain);
    std::printf("\nScan with detection (%s found), %d interleaved rounds:\n",
                std::string(encodingName(found)).c_str(), rounds);
    std::printf("  scan %.2f ms, detection and scan %.2f ms (medians)\n", median(plain),
                median(detecting));
    std::printf("  %-14s  %6.3f   target <= %.2f   %s\n", "auto/scan", ratio, 1.1,
                ratio <= 1.1 ? "PASS" : "MISS");
}

// ---------------------------------------------------------------------------------------
// Whole-process comparison

std::string findInPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    // Without PATH in the environment the two usual folders are searched.
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH stands for the current folder, by the POSIX convention.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    // The empty string means not found; compareProcesses tests for it before it tries to run the
    // command.
    return {};
}

/// Runs a command with its output dropped.
test::ChildRun runQuiet(const std::vector<std::string> &argv)
{
    return test::runChild(argv, "/dev/null", "/dev/null");
}

// One contender in the comparison. Once available is false it is not run again and ms stays empty,
// so whatever takes a median has to look at available first.
struct Command
{
    std::string label;
    std::vector<std::string> argv;
    bool available = true;
    std::string why; ///< why it was skipped
    std::vector<double> ms;
};

// Divides the median of a by that of b, so below 1 means that a is faster. If either is missing,
// the reason printed is a's when a is the one unavailable, else b's.
void printRatio(const char *what, const Command &a, const Command &b, double target)
{
    if (!a.available || !b.available || a.ms.empty() || b.ms.empty()) {
        std::printf("  %-14s  skipped (%s)\n", what, !a.available ? a.why.c_str() : b.why.c_str());
        return;
    }
    const double ratio = median(a.ms) / median(b.ms);
    std::printf("  %-14s  %6.3f   target <= %.2f   %s\n", what, ratio, target,
                ratio <= target ? "PASS" : "MISS");
}

void compareProcesses(const std::string &lister, const std::string &file, int rounds)
{
    // Anchored at the line start, so "Private Static Sub " counts while "End Sub" and "Private
    // Declare Function" do not. That makes grep look for the header forms that writeProcedure
    // produces.
    const std::string grepPattern =
        "^(Public |Private |Friend )?(Static )?(Sub|Function|Property) ";
    // The positions matter: the ratios at the end take the lister as 0, ctags as 1 and grep as 2.
    std::vector<Command> commands(3);
    commands[0].label = "tovrik-list scan --no-sort";
    commands[0].argv = {lister, "scan", "--no-sort", file};
    commands[1].label = "ctags --language-force=Basic -x";
    commands[1].argv = {findInPath("ctags"), "--language-force=Basic", "-x", file};
    commands[2].label = "grep -c -E '^(Public |...) '";
    commands[2].argv = {findInPath("grep"), "-c", "-E", grepPattern, file};
    for (Command &c : commands) {
        if (c.argv[0].empty() || ::access(c.argv[0].c_str(), X_OK) != 0) {
            c.available = false;
            c.why = c.label.substr(0, c.label.find(' ')) + " not found";
            continue;
        }
        // A warm-up run, which also tells whether the command works on this file at all.
        const test::ChildRun t = runQuiet(c.argv);
        // grep also exits with 1 when it finds no match, so a file without any such header counts
        // as a failure here. The time of this warm-up run is not kept.
        if (t.status != 0) {
            c.available = false;
            c.why = c.label.substr(0, c.label.find(' ')) + " failed (exit " +
                    std::to_string(t.status) + ")";
        }
    }

    // Interleaved, with the order turning each round, so that a slow stretch of a shared
    // machine falls on all three alike.
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            // Round 0 runs them as 0, 1, 2, round 1 as 1, 2, 0 and round 2 as 2, 0, 1.
            Command &c = commands[(k + static_cast<std::size_t>(r)) % commands.size()];
            if (c.available)
                c.ms.push_back(runQuiet(c.argv).ms);
        }
    }

    std::printf("\nWhole process, stdout to /dev/null, %d interleaved rounds:\n", rounds);
    std::printf("  %-34s %10s %10s\n", "command", "median ms", "min ms");
    for (const Command &c : commands) {
        if (!c.available) {
            std::printf("  %-34s skipped: %s\n", c.label.c_str(), c.why.c_str());
            continue;
        }
        std::printf("  %-34s %10.2f %10.2f\n", c.label.c_str(), median(c.ms),
                    *std::min_element(c.ms.begin(), c.ms.end()));
    }
    std::printf("Ratios of the medians:\n");
    // A target of 0.2 asks the lister to take at most a fifth of ctags' time; against grep it may
    // take up to twice as long.
    printRatio("tovrik/ctags", commands[0], commands[1], 0.2);
    printRatio("tovrik/grep", commands[0], commands[2], 2.0);
}

// ---------------------------------------------------------------------------------------
// Peak memory by the shape of the file

/// Writes size bytes made of the given start and then line after line.
bool writeShape(const std::string &path, const std::string &start, const std::string &line,
                std::size_t size)
{
    // Writes blocks of a little over 1 MiB while they fit, then single lines, so the file ends on
    // a whole line and falls short of size by less than one line. At 100 MiB, the nine bytes of
    // "Sub a()" with its line end leave 4 bytes unused. The line must not be empty, or the block
    // would never fill.
    std::ofstream out(path, std::ios::binary);
    out << start;
    std::string block;
    while (block.size() < (1u << 20))
        block += line;
    std::size_t written = start.size();
    while (written + block.size() <= size) {
        out << block;
        written += block.size();
    }
    while (written + line.size() <= size) {
        out << line;
        written += line.size();
    }
    return static_cast<bool>(out);
}

/// The most memory tovrik-list holds for a scan and for an extraction of three shapes of
/// file, as multiples of the file's size.
int measureMemory(const std::string &lister, std::size_t megabytes)
{
    std::string dir = (std::filesystem::temp_directory_path() / "tovrik-memory-XXXXXX");
    // mkdtemp replaces the X characters in the string's own buffer, so from here on dir holds the
    // name of the folder it created.
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::size_t size = megabytes << 20;
    struct Shape
    {
        const char *label;
        std::string start, line;
    };
    const Shape shapes[] = {
        {"blank lines", "", "\r\n"},
        {"one 32,000-character prefix, then short headers",
         "Public " + std::string(32000, 'x') + " y()\r\n", "Sub a()\r\n"},
        {"short headers", "", "Sub a()\r\n"},
    };
    // The lister's own start-up, so that it can be told from what a file costs.
    const test::ChildRun idle = runQuiet({lister, "--help"});
    std::printf("Peak resident memory of tovrik-list, %zu MB files (start-up alone: %.1f MB):\n",
                megabytes, static_cast<double>(idle.peakKb) / 1024.0);
    std::printf("  %-48s %22s %22s\n", "shape", "scan --sort", "show <<Declare>>");
    int failures = 0;
    for (const Shape &shape : shapes) {
        // The shapes take turns under one name and each is removed after its two runs, so the disk
        // holds one large file at a time.
        const std::string path = dir + "/shape.bas";
        if (!writeShape(path, shape.start, shape.line, size)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            failures = 1;
            break;
        }
        const double bytes = static_cast<double>(std::filesystem::file_size(path));
        std::printf("  %-48s", shape.label);
        for (const auto &args : {std::vector<std::string>{lister, "scan", "--sort", path},
                                 std::vector<std::string>{lister, "show", path,
                                                          std::string(kDeclareSectionName)}}) {
            const test::ChildRun run = runQuiet(args);
            // Peak memory comes in KB and is turned into bytes to be divided by the file's size:
            // 50 MB held for a 100 MB file shows as 0.50x.
            const double peak = static_cast<double>(run.peakKb) * 1024.0;
            if (run.status != 0)
                ++failures;
            std::printf(" %7.0f MB %5.2fx%s%3s", peak / 1048576.0, peak / bytes,
                        run.status == 0 ? "" : " exit", run.status == 0 ? "" : "!");
        }
        std::printf("\n");
        // Shows a finished row at once, even when stdout goes to a file or pipe and is buffered.
        std::fflush(stdout);
        std::filesystem::remove(path);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return failures == 0 ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr, "usage: tovrik_bench [benchmark flags] [--rounds N] [--no-compare]"
                         " [--lister PATH]\n"
                         "       tovrik_bench --generate FILE\n"
                         "       tovrik_bench --memory [--size MB] [--lister PATH]\n");
    return 2;
}

} // namespace
} // namespace tovrik

int main(int argc, char **argv)
{
    using namespace tovrik;
    // Has to come before our own parsing: it takes the flags it knows out of argc and argv, and
    // the loop below answers anything it does not recognise with the usage text.
    benchmark::Initialize(&argc, argv);

    std::optional<std::string> generateTo;
    bool memory = false;
    std::size_t megabytes = 100;
    int rounds = 30;
    bool compare = true;
    std::string lister = TOVRIK_LIST_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // An option given last without its value fails this test and those like it, and ends in
        // usage() as an unknown argument does.
        if (a == "--generate" && i + 1 < argc) {
            generateTo = argv[++i];
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
            // At least one round, since the medians need a value; atoi gives 0 for text that is
            // not a number, which is turned away here too.
            if (rounds < 1)
                return usage();
        } else if (a == "--lister" && i + 1 < argc) {
            lister = argv[++i];
        } else if (a == "--memory") {
            memory = true;
        } else if (a == "--size" && i + 1 < argc) {
            megabytes = static_cast<std::size_t>(std::atol(argv[++i]));
            if (megabytes < 1)
                return usage();
        } else if (a == "--no-compare") {
            compare = false;
        } else {
            return usage();
        }
    }

    if (memory)
        return measureMemory(lister, megabytes);

    const GeneratedModule module = generateModule();
    // Guards the arithmetic of generateModule and writeProcedure: if a change there makes a
    // procedure longer or shorter than asked, the program stops instead of timing a module of the
    // wrong length.
    if (module.lines != kModuleLines) {
        std::fprintf(stderr, "generator made %d lines, not %d\n", module.lines, kModuleLines);
        return 1;
    }
    if (generateTo) {
        if (!writeFile(*generateTo, module.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", generateTo->c_str());
            return 1;
        }
        std::printf("%s: %d lines, %d procedures, %zu bytes\n", generateTo->c_str(), module.lines,
                    module.procedures, module.bytes.size());
        return 0;
    }

    std::string dir = (std::filesystem::temp_directory_path() / "tovrik-bench-XXXXXX");
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    g_path = dir + "/bench.bas";
    g_nearEndName = module.nearEndName;
    if (!writeFile(g_path, module.bytes)) {
        std::fprintf(stderr, "cannot write %s\n", g_path.c_str());
        return 1;
    }
    // The name may be a Japanese phrase in CP932, so it is converted to UTF-8 for the terminal.
    std::printf("module: %d lines, %d procedures, %zu bytes; near the end: %s\n", module.lines,
                module.procedures, module.bytes.size(), cp932ToUtf8(module.nearEndName).c_str());
    std::fflush(stdout);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs even with --no-compare, which leaves out just the whole-process comparison. Both read
    // the module at g_path, so the folder is removed after them.
    compareDetection(rounds);
    if (compare)
        compareProcesses(lister, g_path, rounds);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // Shared machines are noisy: the verdicts are for reading, not for failing a build.
    return 0;
}
