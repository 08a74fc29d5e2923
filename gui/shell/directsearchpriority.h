#pragma once
// While a direct search walks folders in the search program, the direct search's own
// threads drop to the idle priority class and the agent is asked to slow down too; when
// the walk rests or ends both go back to normal. No other thread is touched: a thread
// that was niced cannot come back without privileges, and the indexed search must keep
// its pace. Changes come in pairs: a second start while lowered, or a rest while not
// lowered, changes and sends nothing. Destroyed while lowered (the window closed during
// a walk, before its end could arrive), it still sends the restore.

#include <QObject>

#include <functional>

class DirectSearchPriority : public QObject
{
    Q_OBJECT
public:
    // Sends the agent its change-priority request (normal or not); false when the agent
    // is not there.
    using Sender = std::function<bool(bool normal)>;
    // Slows the direct search's threads down (or lets them go back).
    using Pace = std::function<void(bool slow)>;

    explicit DirectSearchPriority(QObject *parent = nullptr);
    ~DirectSearchPriority() override;
    // Tests replace the pipe; an empty function restores it.
    void setSender(Sender sender);
    void setPace(Pace pace);
    // True while the priority is lowered.
    bool working() const { return m_working; }

public slots:
    void onWork();
    void onRest();

private:
    bool send(bool normal);

    Sender m_sender;
    Pace m_pace;
    bool m_working = false;
};
