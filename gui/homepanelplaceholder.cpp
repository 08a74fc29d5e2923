/*
 * Builds a welcome page above a status strip, dresses both from the skin named in the panel's copy
 * of the configuration, and passes indexing events on to the strip. The constructor sets plain
 * colours first and loads the skin last, so what a skin leaves out keeps the look it had. Changes
 * of configuration or skins root go through loadSkin(), which needs the page, the labels and the
 * strip to exist. The event methods keep no state here; StatusBarManager decides what is shown.
 */
#include "gui/homepanelplaceholder.h"

#include "gui/qcautionwidget.h"
#include "gui/statusbarmanager.h"

#include "skin/skinloader.h"
#include "skin/skinnedwidget.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

// The widgets are created before the last three calls, because those use them without null checks.
// The default text colour is set before the skin is loaded; the other way round it would overwrite
// the skin's colour.
HomePanelPlaceholder::HomePanelPlaceholder(QKXHomeMainWindowSkinnedPartConfig *config,
                                           QKXSearchEngine *engine, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_engine(engine)
{
    // With a null config the record keeps its default-constructed values.
    if (config)
        m_config = *config;
    setObjectName(QStringLiteral("homePanel"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_caution = new QCautionWidget(this);
    m_caution->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(m_caution, 1);

    m_skins = std::make_unique<QSkinLoader>();
    m_skins->setDialogParent(this);

    auto *page = new QSkinnedPanel(this);
    m_page = page;
    page->setObjectName(QStringLiteral("welcomePage"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF8));
    page->setPalette(pal);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    // This stretch of 2 and the closing one of 3 divide the spare height, so the content sits a
    // little above the middle: of 100 spare pixels, 40 go above it and 60 below.
    column->addStretch(2);

    auto *logo = new QLabel(page);
    logo->setPixmap(QPixmap(QStringLiteral(":/Resources/kexora-logo-mag.png")));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);

    m_title = new QLabel(page);
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() + 10);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    column->addWidget(m_title);

    m_subtitle = new QLabel(page);
    m_subtitle->setAlignment(Qt::AlignCenter);
    QFont subFont = m_subtitle->font();
    subFont.setPointSize(subFont.pointSize() + 2);
    m_subtitle->setFont(subFont);

    column->addWidget(m_subtitle);

    column->addSpacing(12);
    m_body = new QLabel(page);
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);

    column->addWidget(m_body);
    column->addStretch(3);
    m_caution->setContent(page);

    // The manager puts its strip into the outer layout, so it is created after the caution area
    // has been added, which keeps the strip below it.
    m_statusBar = new StatusBarManager(this, outer);
    m_statusBar->panel()->setAutoFillBackground(true);
    QPalette barPal = m_statusBar->panel()->palette();
    barPal.setColor(QPalette::Window, QColor(0xE3, 0xE7, 0xEC));
    m_statusBar->panel()->setPalette(barPal);
    m_statusBar->panel()->setContentsMargins(6, 3, 6, 3);

    setTextColour(QColor(0x2B, 0x3A, 0x4A));
    retranslate();
    loadSkin();
}

void HomePanelPlaceholder::setTextColour(const QColor &colour)
{
    // The title in the colour itself, the lines below it lighter.
    const struct
    {
        QLabel *label;
        // Opacity out of 255. At 170, two thirds, the default red 0x2B (43) over the page's 0xF4
        // (244) comes out near 110, so the body looks paler without a colour of its own.
        int alpha;
    } labels[] = {{m_title, 255}, {m_subtitle, 215}, {m_body, 170}};
    for (const auto &l : labels) {
        QPalette pal = l.label->palette();
        QColor c = colour;
        c.setAlpha(l.alpha);
        pal.setColor(QPalette::WindowText, c);
        l.label->setPalette(pal);
    }
}

HomePanelPlaceholder::~HomePanelPlaceholder()
{
    // The widgets borrow the skin's elements: they go first.
    delete m_caution;
    m_caution = nullptr;
}

void HomePanelPlaceholder::setSkinsRoot(const QString &root)
{
    m_skins->setSkinsRoot(root);
    loadSkin();
}

void HomePanelPlaceholder::loadSkin()
{
    const QString name = m_config.skins.value(m_config.currentSkin);
    // Cleared before the attempt, so loadedSkin() is empty after a failed load and doesn't name
    // the previous skin.
    m_loadedSkin.clear();
    if (!m_skins->loadSkin(name))
        return;
    m_loadedSkin = name;
    if (TWidgetSkin *background = m_skins->skinElement(QStringLiteral("main_background"))) {
        m_page->setNormalSkin(background);
        m_statusBar->setTextStyle(background, QStringLiteral("text_statusbar"));
        // A missing or unreadable colour gives an invalid QColor, and the labels then keep the
        // colour they have.
        const QColor text(background->parameter(QStringLiteral("text_statusbar")).value(0));
        if (text.isValid())
            setTextColour(text);
    }
    if (TWidgetSkin *strip = m_skins->skinElement(QStringLiteral("statusbar")))
        m_statusBar->setSkin(strip);
}

void HomePanelPlaceholder::retranslate()
{
    m_title->setText(tr("Trovarex"));
    m_subtitle->setText(tr("Desktop search for your files and mail"));
    m_body->setText(tr("Documents, archives and mail are found by the words they contain. "
                       "The indexing agent keeps the indexes up to date in the background."));
}

// A null config keeps the present record and just loads its skin again.
void HomePanelPlaceholder::applySkin(QKXHomeMainWindowSkinnedPartConfig *config)
{
    if (config)
        m_config = *config;
    loadSkin();
}

void HomePanelPlaceholder::buildFilterBar() {}

void HomePanelPlaceholder::setShowStatusBar(bool show)
{
    m_statusBar->setShown(show);
}

void HomePanelPlaceholder::onStart() {}

// The language code is not needed: tr() asks the translators installed at this moment, so the new
// one must be in place before this call.
void HomePanelPlaceholder::interfaceLanguageChanged(const QString &)
{
    retranslate();
    m_caution->retranslate();
    m_statusBar->refresh();
}

// The index id is dropped, so locations from different indexes all go to the same line of text.
void HomePanelPlaceholder::curLoc(const cmnt::IndexId &, const QString &location)
{
    m_statusBar->currentLocation(location);
}

void HomePanelPlaceholder::responseState(const cmnt::IndexId &, IndexState state)
{
    m_statusBar->responseState(static_cast<int>(state));
}

void HomePanelPlaceholder::statusIndexingStarted()
{
    m_statusBar->indexingStarted();
}

void HomePanelPlaceholder::statusIndexing()
{
    m_statusBar->indexingPaused();
}

void HomePanelPlaceholder::statusIndexingResumed()
{
    m_statusBar->indexingResumed();
}

void HomePanelPlaceholder::statusIndexingPacking()
{
    m_statusBar->indexingPacking();
}

void HomePanelPlaceholder::statusIndexingCompleted()
{
    m_statusBar->indexingCompleted();
}

void HomePanelPlaceholder::statusIndexingStopped()
{
    m_statusBar->indexingStopped();
}

// The text goes on unchanged because the manager tells the cases apart by it: non-empty means a
// full disk.
void HomePanelPlaceholder::statusIndexingAborted(const QString &text)
{
    m_statusBar->indexingAborted(text);
}

void HomePanelPlaceholder::statusWaitingCompletion(const QString &)
{
    m_statusBar->waitingCompletion();
}
