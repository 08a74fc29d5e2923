/*
 * Decides whether the update dialog is offered and stores when that last happened. Both entry
 * points go through offer and call recordOffer after it; the real dialog blocks until it is
 * closed, so the stored time is that of closing. The clock and the dialog are looked up at each
 * call, so a replacement takes effect at once.
 */
#include "gui/update/updateschedule.h"

#include "gui/results/searchrun.h"
#include "gui/update/qkxonlineupdate.h"

#include "core/settingsfiles.h"

namespace updateschedule {

namespace {

Clock &clockHook()
{
    // A local static is built on first use, so setClock works even during static initialisation.
    static Clock clock;
    return clock;
}

Offer &offerHook()
{
    static Offer offer;
    return offer;
}

bool realOffer(QWidget *parent, bool silent)
{
    // Stays false unless the constructor sets it through the pointer. The result of exec is
    // dropped, as only being shown counts.
    bool started = false;
    QKXOnlineUpdate dialog(silent, &started, parent);
    if (started)
        dialog.exec();
    return started;
}

} // namespace

void setClock(Clock clock)
{
    clockHook() = std::move(clock);
}

void setOffer(Offer offer)
{
    offerHook() = std::move(offer);
}

QDateTime now()
{
    return clockHook() ? clockHook()() : QDateTime::currentDateTime();
}

int daysBetweenOffers()
{
    return configSettings()->value(QStringLiteral("UPDATE/non_auto_days"), 7).toInt();
}

QDateTime lastOffer()
{
    return userSettings()->value(QStringLiteral("UPDATE/last_manual_update")).toDateTime();
}

void recordOffer()
{
    SettingsPtr user = userSettings();
    user->setValue(QStringLiteral("UPDATE/last_manual_update"), now());
    user->sync();
}

bool offer(QWidget *parent, bool silent)
{
    return offerHook() ? offerHook()(parent, silent) : realOffer(parent, silent);
}

void runAtStart(QWidget *parent)
{
    if (!searchrun::updateOfferDue(lastOffer(), daysBetweenOffers(), now()))
        return;
    offer(parent, true);
    recordOffer();
}

void runManual(QWidget *parent)
{
    if (offer(parent, false))
        recordOffer();
}

} // namespace updateschedule
