#include "data/song_catalog_parser.h"

#include "data/catalog_error.h"

namespace {

using nlohmann::json;

class Parser {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    SongCatalogText result;
    std::string rootKind;  // what the text holds when it is not one object
    std::string error;

    bool null() { return Scalar(nullptr, "null"); }
    bool boolean(bool v) { return Scalar(v, "a boolean"); }
    bool number_integer(number_integer_t v) { return Number(static_cast<double>(v), false, v); }
    bool number_unsigned(number_unsigned_t v) { return Number(static_cast<double>(v), false, v); }
    bool number_float(number_float_t v, const string_t&) { return Number(v, true, v); }
    bool string(string_t& v) { return Scalar(std::move(v), "a string"); }
    bool binary(binary_t&) { return Scalar(nullptr, "an unreadable value"); }

    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(string_t& k) {
        if (skip > 0) return true;
        if (!dom.empty()) {
            pendingKey = std::move(k);
            return true;
        }
        currentKey = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = e.what();
        return false;
    }

private:
    enum class Where { Start, Root, SongList, Record, Chart, Done };

    // A value goes into the tree being built for a record field.
    void AddToDom(json value) {
        json& top = *dom.back();
        if (top.is_object()) top[pendingKey] = std::move(value);
        else top.push_back(std::move(value));
    }
    json* OpenInDom(json container) {
        json& top = *dom.back();
        if (top.is_object()) return &(top[pendingKey] = std::move(container));
        top.push_back(std::move(container));
        return &top.back();
    }

    template <class V>
    bool Scalar(V&& v, const char* kind) {
        if (skip > 0) return true;
        if (!dom.empty()) {
            AddToDom(json(std::forward<V>(v)));
            return true;
        }
        switch (where) {
            case Where::Start:
                rootKind = kind;
                where = Where::Done;
                return true;
            case Where::Root:
                if (currentKey == "songInfos") {
                    result = SongCatalogText{};
                    result.hasKey = true;
                    result.listKind = kind;
                }
                return true;
            case Where::SongList:
                result.songs.emplace_back().notObjectKind = kind;
                return true;
            case Where::Record:
                if (ChartListText* c = ChartFor(currentKey)) {
                    *c = ChartListText{};
                    c->present = true;
                    c->notListKind = kind;
                } else {
                    record().fields[currentKey] = json(std::forward<V>(v));
                }
                return true;
            case Where::Chart:
                if (chart->firstNonNumber < 0) {
                    chart->firstNonNumber = static_cast<std::ptrdiff_t>(chart->values.size());
                    chart->firstNonNumberKind = kind;
                }
                chart->values.push_back(0);
                return true;
            case Where::Done:
                return true;
        }
        return true;
    }

    template <class N>
    bool Number(double value, bool fractional, N raw) {
        if (skip == 0 && dom.empty() && where == Where::Chart) {
            if (fractional && chart->firstFraction < 0)
                chart->firstFraction = static_cast<std::ptrdiff_t>(chart->values.size());
            chart->values.push_back(value);
            return true;
        }
        return Scalar(raw, fractional ? "a fractional number" : "an integer");
    }

    bool Open(bool object) {
        const char* kind = object ? "an object" : "a list";
        if (skip > 0) {
            ++skip;
            return true;
        }
        if (!dom.empty()) {
            dom.push_back(OpenInDom(object ? json::object() : json::array()));
            return true;
        }
        switch (where) {
            case Where::Start:
                if (object) {
                    where = Where::Root;
                } else {
                    rootKind = kind;
                    where = Where::Done;
                    skip = 1;
                }
                return true;
            case Where::Root:
                if (currentKey == "songInfos") {
                    result = SongCatalogText{};
                    result.hasKey = true;
                    if (!object) {
                        where = Where::SongList;
                        return true;
                    }
                    result.listKind = kind;
                }
                skip = 1;
                return true;
            case Where::SongList:
                result.songs.emplace_back();
                if (object) {
                    where = Where::Record;
                } else {
                    record().notObjectKind = kind;
                    skip = 1;
                }
                return true;
            case Where::Record:
                if (ChartListText* c = ChartFor(currentKey)) {
                    *c = ChartListText{};
                    c->present = true;
                    if (object) {
                        c->notListKind = kind;
                        skip = 1;
                    } else {
                        chart = c;
                        where = Where::Chart;
                    }
                    return true;
                }
                pendingKey = currentKey;
                dom.push_back(&record().fields);
                dom.push_back(OpenInDom(object ? json::object() : json::array()));
                return true;
            case Where::Chart:
                if (chart->firstNonNumber < 0) {
                    chart->firstNonNumber = static_cast<std::ptrdiff_t>(chart->values.size());
                    chart->firstNonNumberKind = kind;
                }
                chart->values.push_back(0);
                skip = 1;
                return true;
            case Where::Done:
                skip = 1;
                return true;
        }
        return true;
    }

    bool Close() {
        if (skip > 0) {
            --skip;
            return true;
        }
        if (!dom.empty()) {
            dom.pop_back();
            if (dom.size() == 1) dom.clear();  // back at the record itself
            return true;
        }
        switch (where) {
            case Where::Chart: where = Where::Record; break;
            case Where::Record: where = Where::SongList; break;
            case Where::SongList: where = Where::Root; break;
            case Where::Root: where = Where::Done; break;
            default: break;
        }
        return true;
    }

    SongRecordText& record() { return result.songs.back(); }
    ChartListText* ChartFor(const std::string& field) {
        for (std::size_t i = 0; i < SongRecordText::chartFields.size(); ++i)
            if (field == SongRecordText::chartFields[i]) return &record().charts[i];
        return nullptr;
    }

    Where where = Where::Start;
    int skip = 0;  // depth inside a value that is read no further
    std::string currentKey;
    std::string pendingKey;
    std::vector<json*> dom;  // the record field being built, innermost last
    ChartListText* chart = nullptr;
};

}  // namespace

const ChartListText& SongRecordText::Chart(std::string_view field) const {
    for (std::size_t i = 0; i < chartFields.size(); ++i)
        if (field == chartFields[i]) return charts[i];
    static const ChartListText none;
    return none;
}

SongCatalogText ParseSongCatalog(std::string_view text, const std::string& file) {
    Parser p;
    const bool ok = json::sax_parse(text.begin(), text.end(), &p);
    if (!ok) throw CatalogError(file, "", "", "is not valid JSON (" + p.error + ")");
    if (!p.rootKind.empty()) throw CatalogError(file, "", "", "must hold one JSON object, not " + p.rootKind);
    return std::move(p.result);
}
