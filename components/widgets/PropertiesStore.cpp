#include "components/widgets/PropertiesStore.h"

#include "platform/IniFile.h"

#include <limits>

void PropertiesStore::AddInteger(const QString &component, const QString &property, IntGetter get, IntSetter set)
{
    m_properties.push_back({component, property, std::move(get), std::move(set), {}, {}});
}

void PropertiesStore::AddBoolean(const QString &component, const QString &property, BoolGetter get, BoolSetter set)
{
    m_properties.push_back({component, property, {}, {}, std::move(get), std::move(set)});
}

void PropertiesStore::RestoreFrom() const
{
    const TIniFile file(m_storageName);
    // Tells a missing or unreadable value from a stored one: no stored integer is this.
    constexpr int Missing = std::numeric_limits<int>::min();
    for (const Property &p : m_properties) {
        const int value = file.ReadInteger(p.component, p.name, Missing);
        if (value == Missing)
            continue;
        if (p.setInt)
            p.setInt(value);
        else
            p.setBool(value != 0);
    }
}

void PropertiesStore::StoreTo() const
{
    TIniFile file(m_storageName);
    // The file holds a layout and nothing else: one that cannot be read is written anew, or no layout would
    // ever be kept again and every close would end in the same error.
    if (!file.ReadError().isEmpty())
        file.Clear();
    for (const Property &p : m_properties) {
        if (p.getInt)
            file.WriteInteger(p.component, p.name, p.getInt());
        else
            file.WriteBool(p.component, p.name, p.getBool());
    }
    file.UpdateFile();
}
