#pragma once
// The interface of the morphology plug-in, a Qt plug-in outside this system that knows
// the forms of Russian, German and English words. Words and answers are 8-bit text in
// the language's code page (Windows-1251 for "rus", Latin-1 in and Windows-1252 out for
// "ger" and "eng"); an answer holds words separated by spaces.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QtPlugin>

class IMorphology
{
public:
    // programFolder: 8-bit ASCII. A handle for the calls below; 0 on failure.
    virtual quint32 initialise(const QByteArray &programFolder) = 0;
    virtual void release(quint32 handle) = 0;
    // language: "rus", "ger" or "eng".
    virtual QByteArray forms(quint32 handle, const QByteArray &word, const QByteArray &language) = 0;
    virtual QSet<QString> wordSet(quint32 handle, const QString &word, int count) = 0;
    // The number of items to warm up, and warming up one of them.
    virtual int itemCount(quint32 handle) = 0;
    virtual void warmUp(quint32 handle, int item) = 0;

protected:
    ~IMorphology() = default;
};

#define IMorphology_iid "com.lumatec.Kexora.IMorphology/1.0"
Q_DECLARE_INTERFACE(IMorphology, IMorphology_iid)
