#pragma once
// When the search program offers its online update by itself: at the first start and
// then every "UPDATE/non_auto_days" days ("config/config.ini", default 7) after the last
// offer, "UPDATE/last_manual_update" in "user.ini". The clock and the dialog can be
// replaced, so the schedule can be shown without waiting days or reaching a server.

#include <QDateTime>

#include <functional>

class QWidget;

namespace updateschedule {

using Clock = std::function<QDateTime()>;
// Builds the update dialog with the parent, runs it when it wants to be shown and
// answers whether it was shown.
using Offer = std::function<bool(QWidget *parent, bool silent)>;

// An empty function restores the system clock or the real dialog.
void setClock(Clock clock);
void setOffer(Offer offer);

// The local date and time of the clock.
QDateTime now();
// The days between automatic offers.
int daysBetweenOffers();
// The stored time of the last offer; not valid when there was none.
QDateTime lastOffer();
// Stores the clock's time as the last offer and writes "user.ini" out.
void recordOffer();
// Runs the offer.
bool offer(QWidget *parent, bool silent);

// The start-up check: offers the update silently when it is due and then records the
// offer, shown or not.
void runAtStart(QWidget *parent);
// The manual check: offers the update and records it only when the dialog was shown.
void runManual(QWidget *parent);

} // namespace updateschedule
