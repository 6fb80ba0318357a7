/*
 * Turns a family name and point size into a QFont that lists its own Japanese substitutes.
 * registerFontSubstitutions fills Qt's process-wide substitution table and displayFont reads it
 * back, so a font made before that call lacks those entries. optionFont and defaultDisplayFont
 * only choose the name and size, and leave the rest to displayFont.
 */
#include "gui/app/fonts.h"

#include "core/programstate.h"
#include "core/windowutil.h"

#include <QFontDatabase>
#include <QStringList>

namespace tovrik {

namespace {
// The same constant that defaultDisplayFont passes on, so the default font meets the fixed-pitch
// test in displayFont.
const QString kMsGothic = QString::fromUtf8(kDefaultFontName);
const QString kMsMincho = QStringLiteral("ＭＳ 明朝");
constexpr double kDefaultPointSize = 9.0;
} // namespace

void registerFontSubstitutions()
{
    // IPAGothic, not IPAPGothic: ＭＳ ゴシック is fixed pitch and listings line up by column.
    QFont::insertSubstitutions(
        kMsGothic,
        {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
         QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic"), QStringLiteral("Monospace")});
    QFont::insertSubstitutions(kMsMincho,
                               {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP"),
                                QStringLiteral("TakaoMincho")});
}

QFont optionFont(const ProgramState &state)
{
    const auto &fonts = state.FontNames;
    const auto index =
        static_cast<std::size_t>(fontIndexWithin(state.options.UseFontName, fonts.size()));
    // An empty list has no element to index; displayFont then gets an empty name and relies on its
    // fallbacks.
    return displayFont(fonts.empty() ? std::string() : fonts[index], state.options.UseFontSize);
}

QFont defaultDisplayFont()
{
    return displayFont(kDefaultFontName, kDefaultFontPoints);
}

QFont displayFont(const std::string &name, double pointSize)
{
    const QString family = QString::fromStdString(name);
    // Qt tries substitutes only after every listed family, so they go in right after the
    // family itself; otherwise the Gothic fallback would win over IPAMincho for ＭＳ 明朝.
    QStringList families{family};
    families += QFont::substitutes(family);
    static const QStringList kJapaneseFallbacks{QStringLiteral("IPAGothic"),
                                                QStringLiteral("Noto Sans CJK JP")};
    // ＭＳ 明朝 ends up as itself, its three registered substitutes, then IPAGothic and Noto Sans CJK
    // JP.
    for (const QString &fallback : kJapaneseFallbacks) {
        if (!families.contains(fallback))
            families += fallback;
    }
    QFont font(family);
    font.setFamilies(families);
    font.setPointSizeF(pointSize > 0 ? pointSize : kDefaultPointSize);
    // The hint steers Qt to another monospaced font when no listed family is installed, which
    // keeps columns aligned.
    if (family == kMsGothic) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::Monospace);
    }
    return font;
}

std::string fixedPitchFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString();
}

std::vector<std::string> displayFontFamilies()
{
    std::vector<std::string> out;
    for (const QString &family : QFontDatabase::families())
        out.push_back(family.toStdString());
    return out;
}

} // namespace tovrik
