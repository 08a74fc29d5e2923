#include "mail/lotus/lotusbase.h"

#include "mail/lotus/lndocument.h"
#include "mail/lotus/lotuserror.h"

namespace lotus {

LotusNotesBase::LotusNotesBase() : session_(std::make_unique<LotusSession>())
{
    if (session_->isNull())
        throw exceptFromText(QStringLiteral("Error of session LotusNotes"),
                             QStringLiteral("lotus::LotusNotesBase::LotusNotesBase"), 0);
    initLastCheckTime(this);
}

LotusNotesBase::~LotusNotesBase()
{
    QMutexLocker lock(&mutex_);
    lastCheck_.reset();
}

nx::NRef<nx::DateTime> LotusNotesBase::lastCheckTime() const
{
    QMutexLocker lock(&mutex_);
    return lastCheck_;
}

void LotusNotesBase::setLastCheckTime(const nx::NRef<nx::DateTime> &time)
{
    QMutexLocker lock(&mutex_);
    lastCheck_ = time;
}

} // namespace lotus
