/*
 * Gives child windows their opening geometry and writes back where the user leaves them. place()
 * takes the saved rectangle, else the share, fits it into the document area and starts watching
 * the window. From then on eventFilter() collects moves and resizes in m_pending, and save()
 * writes them when the timer runs out or a watched window closes. m_arranging keeps the program's
 * own moves out of that record.
 */
#include "gui/frame/places.h"

#include "core/programstate.h"
#include "core/settings/settingsfile.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <string>

namespace tovrik {

namespace {

/// The key of a kind's place, or nullptr for kinds that keep their design place.
const char *placeKey(WindowKind kind)
{
    // A kind without a key is turned away at the top of place(), so the settings calls below get a
    // real key.
    switch (kind) {
    case WindowKind::ListF: return "ListPlace";
    case WindowKind::CodeSrcF: return "CodePlace";
    case WindowKind::ProjectList: return "ProjectPlace";
    case WindowKind::ProjectData: return "DataPlace";
    default: return nullptr;
    }
}

std::optional<QRect> savedPlace(const ProgramState &state, WindowKind kind)
{
    const std::string text = readOwnSetting(state.SettingsPath, kWindowsSection, placeKey(kind));
    const QStringList parts = QString::fromStdString(text).split(',');
    if (parts.size() != 4)
        return std::nullopt;
    int n[4];
    // Spaces around a number are accepted, as in "40, 20, 300, 400"; one part that is no integer
    // discards the whole place.
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Only the size must be positive; a negative position passes and is pulled inside by
    // fittedInto.
    if (n[2] <= 0 || n[3] <= 0)
        return std::nullopt;
    return QRect(n[0], n[1], n[2], n[3]);
}

} // namespace

bool designPlacesOnly(const ProgramState &state)
{
    return readOwnSetting(state.SettingsPath, kWindowsSection, "Sizes") == "Design";
}

QRect sharePlace(WindowKind kind, const QSize &area)
{
    const int w = area.width();
    const int h = area.height();
    switch (kind) {
    case WindowKind::ListF: return {0, 0, w / 3, h};
    // Taking w - w / 3 leaves no gap from rounding: at width 1000 the list gets 333 and the code
    // view 667, starting at 333.
    case WindowKind::CodeSrcF: return {w / 3, 0, w - w / 3, h};
    case WindowKind::ProjectList: return {0, 0, w / 4, h};
    case WindowKind::ProjectData: return {w / 4, 0, w / 3, h / 2};
    default: return {};
    }
}

QRect fittedInto(const QRect &r, const QSize &area)
{
    // Shrinking comes first so that the upper bounds below cannot fall under 0, which std::clamp
    // does not allow. In an area 1000 wide, a window 400 wide at 900 then moves to 600.
    QRect out(r.topLeft(), r.size().boundedTo(area));
    out.moveLeft(std::clamp(out.left(), 0, area.width() - out.width()));
    out.moveTop(std::clamp(out.top(), 0, area.height() - out.height()));
    return out;
}

WindowPlaces::WindowPlaces(ProgramState &state, QObject *parent)
    : QObject(parent), m_state(state), m_saveTimer(new QTimer(this))
{
    // A window dragged about is written once it comes to rest, not at every step.
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(500);
    connect(m_saveTimer, &QTimer::timeout, this, &WindowPlaces::save);
}

void WindowPlaces::place(QMdiSubWindow *sub, WindowKind kind, int offset, const QRect &share)
{
    if (!placeKey(kind) || !sub->mdiArea() || designPlacesOnly(m_state))
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    const QRect at =
        savedPlace(m_state, kind).value_or(share.isValid() ? share : sharePlace(kind, area));
    // The window's present size is the minimum here, though fittedInto still cuts it down when the
    // area is smaller.
    QRect wanted(at.topLeft() + QPoint(offset, offset), at.size().expandedTo(sub->size()));
    m_arranging = true;
    sub->setGeometry(fittedInto(wanted, area));
    m_arranging = false;
    // eventFilter reads the kind back from this property, so it is set before the filter is
    // installed.
    sub->setProperty("placeKind", static_cast<int>(kind));
    sub->installEventFilter(this);
}

void WindowPlaces::save()
{
    m_saveTimer->stop();
    // One rectangle is held per kind, so among several code views the one moved last decides.
    for (const auto &[kind, r] : m_pending) {
        const QString value =
            QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        writeOwnSetting(m_state.SettingsPath, kWindowsSection, placeKey(kind),
                        value.toStdString());
    }
    m_pending.clear();
}

bool WindowPlaces::eventFilter(QObject *watched, QEvent *event)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(watched);
    const QEvent::Type type = event->type();
    // Minimised and maximised geometry is skipped, which keeps the last normal place as the one to
    // save.
    if (sub && (type == QEvent::Move || type == QEvent::Resize) && !m_arranging &&
        sub->isVisible() && !sub->isMinimized() && !sub->isMaximized()) {
        m_pending[static_cast<WindowKind>(sub->property("placeKind").toInt())] = sub->geometry();
        // Each further move restarts the half-second wait.
        m_saveTimer->start();
    } else if (sub && type == QEvent::Close) {
        save();
    }
    return false;
}

} // namespace tovrik
