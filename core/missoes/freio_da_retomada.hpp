#pragma once
// Why a chain of resumes was braked: the resume records write it and a
// mission's cycle pauses with it, so both say the same words.
namespace zerezi {

inline constexpr const char* kTextoDoFreioDaRetomada =
    "A retomada foi pausada porque voltou ao mesmo bloqueio sem progresso verificável. Revise o diário e envie "
    "uma nova orientação para mudar a estratégia.";

} // namespace zerezi
