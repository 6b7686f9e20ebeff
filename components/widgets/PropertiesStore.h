#pragma once

#include <QString>

#include <functional>
#include <vector>

// The stored layout of a window: chosen properties of its components (a column's width, a check box, a
// spin edit's value), written into an INI file when the window closes and read back when it opens again.
// Each component is a section of the file and each property a key in it.
//
// Restoring reads what the file has and leaves every property that the file lacks, or holds as something
// that is no number, as the window designed it; a missing or damaged file thus gives the designed layout.
class PropertiesStore
{
public:
    using IntGetter = std::function<int()>;
    using IntSetter = std::function<void(int)>;
    using BoolGetter = std::function<bool()>;
    using BoolSetter = std::function<void(bool)>;

    QString StorageName() const { return m_storageName; }
    void setStorageName(const QString &fileName) { m_storageName = fileName; }

    void AddInteger(const QString &component, const QString &property, IntGetter get, IntSetter set);
    void AddBoolean(const QString &component, const QString &property, BoolGetter get, BoolSetter set);

    // Sets every property that the file holds.
    void RestoreFrom() const;
    // Writes every property, keeping whatever else the file holds; a file that cannot be read is replaced.
    // Raises IniWriteError when the file cannot be written; the old file then stays whole.
    void StoreTo() const;

private:
    struct Property {
        QString component;
        QString name;
        IntGetter getInt;
        IntSetter setInt;
        BoolGetter getBool;
        BoolSetter setBool;
    };

    QString m_storageName;
    std::vector<Property> m_properties;
};
