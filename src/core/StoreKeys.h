#pragma once
// The fixed keys of the progress store (StoreKey) and of the settings store (SettingKey). Each
// constant is named exactly as its key is spelled, odd spellings included ("Cristal",
// "BaseDefenseTIme", "myIndate"): installed games and the cloud-save rows already hold entries
// under these names, so a corrected spelling would orphan them. The keys that scene records carry
// (laboratory, textbook, mission, shop and cloud-save entries) are scene content and not listed.

namespace StoreKey {

// Currency amounts (doubles, except the potion count).
inline constexpr const char Gold[] = "Gold";
inline constexpr const char Cristal[] = "Cristal";
inline constexpr const char Blood[] = "Blood";
inline constexpr const char Force[] = "Force";
inline constexpr const char BossMap[] = "BossMap";
inline constexpr const char Insignia[] = "Insignia";
inline constexpr const char DamagePotion[] = "DamagePotion";
inline constexpr const char Iron[] = "Iron";

// Level, experience and stat points.
inline constexpr const char Exp[] = "Exp";
inline constexpr const char Level[] = "Level";
inline constexpr const char StatPoint[] = "StatPoint";
inline constexpr const char Shooting[] = "Shooting";
inline constexpr const char Fighting[] = "Fighting";
inline constexpr const char Concentration[] = "Concentration";
inline constexpr const char GaneshaBlessing[] = "GaneshaBlessing";

// Stages, modes and records.
inline constexpr const char Stage[] = "Stage";
inline constexpr const char BestStage[] = "BestStage";
inline constexpr const char RegenStage[] = "RegenStage";
inline constexpr const char UnknownStage[] = "UnknownStage";
inline constexpr const char BestUnknownStage[] = "BestUnknownStage";
inline constexpr const char BaseDefenseCount[] = "BaseDefenseCount";
inline constexpr const char BaseDefenseTIme[] = "BaseDefenseTIme";
inline constexpr const char BestBaseDefense[] = "BestBaseDefense";
inline constexpr const char TurretDamage[] = "TurretDamage";
inline constexpr const char TurretSpeed[] = "TurretSpeed";
inline constexpr const char BestTakeGold[] = "BestTakeGold";
inline constexpr const char BestBlood[] = "BestBlood";
inline constexpr const char BestForce[] = "BestForce";
inline constexpr const char ZombieCount[] = "ZombieCount";
inline constexpr const char BossCount[] = "BossCount";

// Laboratory and collection choices.
inline constexpr const char Consecutive[] = "Consecutive";
inline constexpr const char EquipBullet[] = "EquipBullet";
inline constexpr const char EquipSoldier[] = "EquipSoldier";
inline constexpr const char TextbookCount[] = "TextbookCount";

// Owned-item flags (int entries).
inline constexpr const char ad_remove[] = "ad_remove";
inline constexpr const char gold_x2[] = "gold_x2";
inline constexpr const char blood_x2[] = "blood_x2";
inline constexpr const char force_x2[] = "force_x2";
inline constexpr const char insignia_x2[] = "insignia_x2";
inline constexpr const char attackpotion_auto[] = "attackpotion_auto";
inline constexpr const char critical_20[] = "critical_20";
inline constexpr const char glove_mod[] = "glove_mod";
inline constexpr const char attackspeed_1[] = "attackspeed_1";
inline constexpr const char gun_mod[] = "gun_mod";
inline constexpr const char boots_mod[] = "boots_mod";
inline constexpr const char T_Penetration[] = "T_Penetration";

// Account and cloud save.
inline constexpr const char Nickname[] = "Nickname";
inline constexpr const char RowIndate[] = "RowIndate";
inline constexpr const char SaveTime[] = "SaveTime";
inline constexpr const char LoadTime[] = "LoadTime";
inline constexpr const char LoginCount[] = "LoginCount";

}  // namespace StoreKey

namespace SettingKey {

inline constexpr const char FrameSetting[] = "FrameSetting";
inline constexpr const char TextureSetting[] = "TextureSetting";
inline constexpr const char ShadowSetting[] = "ShadowSetting";
inline constexpr const char ScreenMoveSetting[] = "ScreenMoveSetting";
inline constexpr const char SaveModeSetting[] = "SaveModeSetting";
inline constexpr const char SFXSetting[] = "SFXSetting";
inline constexpr const char BGMSetting[] = "BGMSetting";
inline constexpr const char myIndate[] = "myIndate";

}  // namespace SettingKey
