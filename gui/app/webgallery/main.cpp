// Shows the home panel on its web page with the web bar, which the program keeps hidden,
// brought into view, and saves a picture: the first address, then the second, so that
// the back button is enabled and forward is not.
//   trx-webgallery --out web-bar.png FIRST-URL SECOND-URL
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/web/webpage.h"
#include "gui/web/webview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

namespace {

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString out = QStringLiteral("web-bar.png");
    const int at = args.indexOf(QStringLiteral("--out"));
    if (at >= 0 && at + 1 < args.size()) {
        out = args.at(at + 1);
        args.erase(args.begin() + at, args.begin() + at + 2);
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: trx-webgallery [--out file.png] FIRST-URL SECOND-URL\n");
        return 2;
    }

    QKXHomeMainWindowSkinnedPartConfig config;
    config.skins = QStringList{QStringLiteral("default")};
    config.language = QStringLiteral("en");
    QKXHomeMainWindowSkinnedPart panel(&config, nullptr);
    panel.resize(1100, 640);
    panel.show();
    panel.setCurrentPage(2);
    panel.panelWebBar()->show();
    auto *web = qobject_cast<QKXContentPageWeb *>(panel.contentPages().value(2));
    if (!web)
        return 1;
    int completed = 0;
    QObject::connect(web->browser(), &WebView::navigateComplete, [&completed] { ++completed; });
    for (int i = 1; i <= 2; ++i) {
        if (!web->navigate(QUrl(args.at(i))) || !waitFor([&] { return completed >= i; }, 30000)) {
            std::fprintf(stderr, "trx-webgallery: %s did not load\n", qPrintable(args.at(i)));
            return 1;
        }
    }
    waitFor([&] { return web->controller()->backButton()->isEnabledState(); }, 5000);
    QTest::qWait(1500); // the page's first paint
    return panel.grab().save(out) ? 0 : 1;
}
