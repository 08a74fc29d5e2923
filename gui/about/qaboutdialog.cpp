/*
 * Builds the about box in code and fills it from the list of third-party components. componentList
 * turns each component into one line of HTML, with the version from componentVersion and the link
 * from projectPage. The constructor puts that list into the text browser, measures the laid-out
 * text and only then picks the window size. A clicked link comes back through a signal to the
 * slot, which hands web addresses to the desktop.
 */
#include "gui/about/qaboutdialog.h"

#include "gui/about/componentversions.h"
#include "gui/common/registrations.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

struct Page
{
    const char *component;
    const char *url;
};

// The names must equal ThirdPartyComponent::name exactly; a component that matches none gets a
// link built from its package name.
const Page kPages[] = {
    {"Qt 5", "https://www.qt.io/"},
    {"Cleanlooks style", "https://code.qt.io/cgit/qt/qtstyleplugins.git/"},
    {"Qt WebEngine", "https://wiki.qt.io/QtWebEngine"},
    {"CLucene", "https://clucene.sourceforge.net/"},
    {"ICU", "https://icu.unicode.org/"},
    {"Poppler", "https://poppler.freedesktop.org/"},
    {"Exiv2", "https://exiv2.org/"},
    {"MediaInfo", "https://mediaarea.net/en/MediaInfo"},
    {"ZenLib", "https://github.com/MediaArea/ZenLib"},
    {"7-Zip library", "https://p7zip.sourceforge.net/"},
    {"libpff", "https://github.com/libyal/libpff"},
    {"libbfio", "https://github.com/libyal/libbfio"},
    {"X11 screen-saver extension", "https://www.x.org/"},
};

// A fixed-width empty widget that indents a block.
QWidget *indent(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setFixedWidth(25);
    return w;
}

} // namespace

QAboutDialog::QAboutDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("QAboutDialogClass"));
    setWindowTitle(QStringLiteral("Kexora"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setSizeGripEnabled(false);
    setMinimumSize(554, 212);
    resize(575, 338);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("label"));
    logo->setMinimumSize(554, 73);
    logo->setPixmap(QPixmap(QStringLiteral("://Resources/logo.png")));
    logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A wider box continues the banner's dark end.
    logo->setAutoFillBackground(true);
    QPalette band = logo->palette();
    band.setColor(QPalette::Window, QColor(0x1A, 0x28, 0x38));
    logo->setPalette(band);

    m_build = new QLabel(this);
    m_build->setObjectName(QStringLiteral("label_4"));
    m_build->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("frame"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumHeight(5);

    auto *heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("lbCopyrights"));
    heading->setText(tr("The following components are used in %1:").arg(QStringLiteral("Trovarex")));

    m_copyrights = new QTextBrowser(this);
    m_copyrights->setObjectName(QStringLiteral("txtCopyrights"));
    // At least the few lines of the original box; the rest of the height when there is more.
    m_copyrights->setMinimumHeight(70);
    // Without wrapping each component stays on one line, and idealWidth below gives the width of
    // the longest.
    m_copyrights->setLineWrapMode(QTextEdit::NoWrap);
    // The browser must not load a clicked page into itself; anchorClicked passes the address to
    // the slot instead.
    m_copyrights->setOpenLinks(false);
    m_copyrights->setOpenExternalLinks(false);

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setMinimumSize(80, 25);
    m_ok->setDefault(true);

    auto *buildRow = new QHBoxLayout;
    buildRow->addWidget(indent(this, "widget"));
    auto *buildBlock = new QVBoxLayout;
    buildBlock->addWidget(m_build);
    buildBlock->addWidget(line);
    buildRow->addLayout(buildBlock);

    auto *listRow = new QHBoxLayout;
    listRow->addWidget(indent(this, "widget_2"));
    auto *listBlock = new QVBoxLayout;
    listBlock->addWidget(heading);
    // The stretch gives spare height to the list, here within its block and again for the row in
    // the main layout, so a taller window shows more lines.
    listBlock->addWidget(m_copyrights, 1);
    listRow->addLayout(listBlock);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();

    auto *main = new QVBoxLayout(this);
    // No left or top margin, so that the logo reaches the corner; the indent widgets shift the
    // other blocks instead.
    main->setContentsMargins(0, 0, 9, 9);
    main->addWidget(logo);
    main->addSpacing(13);
    main->addLayout(buildRow);
    main->addLayout(listRow, 1);
    main->addLayout(buttons);

    connect(m_copyrights, &QTextBrowser::anchorClicked, this, &QAboutDialog::txtCopyrights_onAnchorClicked);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_build->setText(tr("Build %1").arg(fileVersionString()));
    m_copyrights->setHtml(componentList(trx::thirdPartyComponents()));

    // Wide and tall enough that the whole list shows without scrolling, within reason.
    QTextDocument *doc = m_copyrights->document();
    const int listWidth = int(doc->idealWidth()) + 2 * m_copyrights->frameWidth() + 24;
    const int listHeight = int(doc->size().height()) + 2 * m_copyrights->frameWidth() + 24;
    // The height of everything but the list: what the whole dialog asks for, less the list's own
    // share.
    const int extraHeight = sizeHint().height() - m_copyrights->sizeHint().height();
    // The 25 is the indent widget and the 9 the right margin. A list 626 wide gives 660, which
    // lies between 575 and 900; one 1000 wide is held at 900 and has to scroll.
    resize(qBound(575, listWidth + 25 + 9, 900), qBound(338, listHeight + extraHeight, 640));
}

QUrl QAboutDialog::projectPage(const trx::ThirdPartyComponent &component)
{
    for (const Page &page : kPages) {
        if (component.name == QLatin1String(page.component))
            return QUrl(QLatin1String(page.url));
    }
    // The field may name several packages separated by commas; the first is used. A name such as
    // libstdc++6 needs encoding and becomes libstdc%2B%2B6.
    const QString package = component.package.section(QLatin1Char(','), 0, 0).trimmed();
    return QUrl(QStringLiteral("https://packages.debian.org/bookworm/") +
                QString::fromLatin1(QUrl::toPercentEncoding(package)));
}

QString QAboutDialog::componentList(const QList<trx::ThirdPartyComponent> &components)
{
    QStringList lines;
    for (const trx::ThirdPartyComponent &c : components) {
        QString name = c.name;
        const QString version = trxgui::componentVersion(c.name);
        if (!version.isEmpty())
            name += QLatin1Char(' ') + version;
        // The link serves both as attribute and as visible text, so characters such as "&" are
        // escaped for HTML after the URL encoding.
        const QString link = projectPage(c).toString(QUrl::FullyEncoded).toHtmlEscaped();
        // One arg call with all three values replaces the markers in a single pass. Chained calls
        // could take the "%2" in an encoded link such as libstdc%2B%2B6 for a marker.
        lines << QStringLiteral("- %1, <a href=\"%2\">%2</a> (%3)")
                     .arg(name.toHtmlEscaped(), link, c.licence.toHtmlEscaped());
    }
    return lines.join(QStringLiteral("<br>"));
}

void QAboutDialog::txtCopyrights_onAnchorClicked(const QUrl &url)
{
    // Only web pages leave the program; the list holds nothing else.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}
