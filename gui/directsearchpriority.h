#pragma once
// While a direct search walks folders in the search program, the program's worker
// threads drop to the idle priority class and the agent is asked to slow down too; when
// the walk rests or ends both go back to normal. The window's own thread keeps the
// normal priority throughout. Changes come in pairs: a second start while lowered, or a
// rest while not lowered, changes and sends nothing.

#include <QObject>

#include <functional>

class DirectSearchPriority : public QObject
{
    Q_OBJECT
public:
    // Sends the agent its change-priority request (normal or not); false when the agent
    // is not there.
    using Sender = std::function<bool(bool normal)>;

    explicit DirectSearchPriority(QObject *parent = nullptr);
    // Tests replace the pipe; an empty function restores it.
    void setSender(Sender sender);
    // True while the priority is lowered.
    bool working() const { return m_working; }

public slots:
    void onWork();
    void onRest();

private:
    bool send(bool normal);

    Sender m_sender;
    bool m_working = false;
};
