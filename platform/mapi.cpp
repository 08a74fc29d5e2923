/*
 * Counts live buffers, builds property values and offers helpers that drive a Table or MAPIProp
 * through its interface alone. The query helpers clear their output before they ask and fill it
 * only on success; the caller then owns the buffer.
 */
#include "platform/mapi.h"

namespace mapi {

namespace {
std::atomic<long> g_liveBuffers{0};

// The wrapper of a sink: the caller's notifications already arrive on one thread per
// session, so the wrapper hands them straight on.
class ThreadSink final : public AdviseSink
{
public:
    // The wrapper starts with one reference, the caller's, and keeps its own on the inner sink
    // until the last Release().
    explicit ThreadSink(AdviseSink *inner) : m_inner(inner) { m_inner->AddRef(); }
    HRESULT QueryInterface(int, void **) override { return E_NOTIMPL; }
    ULONG AddRef() override { return m_ref.addRef(); }
    ULONG Release() override
    {
        const ULONG n = m_ref.release();
        if (n == 0) {
            m_inner->Release();
            delete this;
        }
        return n;
    }
    ULONG OnNotify(ULONG count, const Notification *n) override { return m_inner->OnNotify(count, n); }

private:
    AdviseSink *m_inner;
    RefCount m_ref;
};
} // namespace

Buffer::Buffer() { ++g_liveBuffers; }
Buffer::~Buffer() { --g_liveBuffers; }
long liveBuffers() { return g_liveBuffers.load(); }

// Buffer's virtual destructor destroys the derived type and lowers the count; null does nothing.
ULONG freeBuffer(void *buffer)
{
    delete static_cast<Buffer *>(buffer);
    return 0;
}

// Takes a bare property id, while the other builders take a whole tag.
PropValue PropValue::error(ULONG id, HRESULT code)
{
    PropValue v;
    v.ulPropTag = propTag(PT_ERROR, id);
    v.err = code;
    return v;
}

PropValue PropValue::text(ULONG tag, const QString &value)
{
    PropValue v;
    v.ulPropTag = tag;
    v.str = value;
    return v;
}

PropValue PropValue::binary(ULONG tag, const QByteArray &value)
{
    PropValue v;
    v.ulPropTag = tag;
    v.bin = value;
    return v;
}

PropValue PropValue::number(ULONG tag, int32_t value)
{
    PropValue v;
    v.ulPropTag = tag;
    v.l = value;
    return v;
}

PropValue PropValue::time(ULONG tag, FILETIME value)
{
    PropValue v;
    v.ulPropTag = tag;
    v.ft = value;
    return v;
}

HRESULT HrThisThreadAdviseSink(AdviseSink *sink, AdviseSink **wrapped)
{
    if (!sink || !wrapped)
        return MAPI_E_INVALID_PARAMETER;
    *wrapped = new ThreadSink(sink);
    return S_OK;
}

// The restriction and sort arguments are ignored. A maxRows of zero or less means no limit.
HRESULT HrQueryAllRows(Table *table, const std::vector<ULONG> *columns, const void *, const void *,
                       int32_t maxRows, RowSet **rows)
{
    if (!table || !rows)
        return MAPI_E_INVALID_PARAMETER;
    *rows = nullptr;
    if (columns) {
        const HRESULT hr = table->SetColumns(*columns, TBL_BATCH);
        if (failed(hr))
            return hr;
    }
    HRESULT hr = table->SeekToStart();
    if (failed(hr))
        return hr;
    auto *all = new RowSet;
    for (;;) {
        RowSet *part = nullptr;
        hr = table->QueryRows(64, 0, &part);
        if (failed(hr)) {
            delete all;
            return hr;
        }
        // Only an empty or null batch ends the table, so a short one costs one more query. With
        // maxRows 100, two batches of 64 give 128 rows, which are cut to 100 below.
        const bool end = !part || part->rows.empty();
        if (part) {
            for (Row &r : part->rows)
                all->rows.push_back(std::move(r));
            delete part;
        }
        if (end || (maxRows > 0 && int32_t(all->rows.size()) >= maxRows))
            break;
    }
    if (maxRows > 0 && int32_t(all->rows.size()) > maxRows)
        all->rows.resize(size_t(maxRows));
    *rows = all;
    return S_OK;
}

void FreeProws(RowSet *rows)
{
    delete rows;
}

HRESULT HrGetOneProp(MAPIProp *object, ULONG tag, PropValues **value)
{
    if (!object || !value)
        return MAPI_E_INVALID_PARAMETER;
    *value = nullptr;
    const std::vector<ULONG> tags{tag};
    PropValues *values = nullptr;
    const HRESULT hr = object->GetProps(&tags, 0, &values);
    if (failed(hr))
        return hr;
    // GetProps() reports a missing property as a warning, which failed() lets through, so the
    // value's type decides. Its own error code is passed on, such as MAPI_E_NOT_ENOUGH_MEMORY for
    // a value that has to be read as a stream.
    if (!values || values->values.size() != 1 || propType(values->values[0].ulPropTag) == PT_ERROR) {
        const HRESULT code = values && !values->values.empty() && values->values[0].err ? values->values[0].err
                                                                                         : MAPI_E_NOT_FOUND;
        delete values;
        return code;
    }
    *value = values;
    return S_OK;
}

} // namespace mapi
