#pragma once
// Widgets and pages whose texts are set again when the interface language changes.

class QRetranslatable
{
public:
    virtual ~QRetranslatable() = default;
    virtual void retranslate() = 0;
};
