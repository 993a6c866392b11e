#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
// The refusals of the project memory's session records and portable summaries.
constexpr Traducao kRegistrosLinhas[] = {
    {"Identificador da sessão inválido.", "Invalid session identifier.", "Identificador de sesión no válido.",
     "セッション ID が無効です。"},
    {"Resumo portátil inválido ou grande demais.", "Portable summary is invalid or too large.",
     "Resumen portátil no válido o demasiado grande.", "ポータブル要約が無効か、大きすぎます。"},
    {"Marcador do resumo portátil inválido.", "Invalid portable summary marker.",
     "Marcador del resumen portátil no válido.", "ポータブル要約のマーカーが無効です。"},
    {"Resumo aceita somente cinco seções com fatos curtos.", "A summary takes only five sections of short facts.",
     "El resumen solo acepta cinco secciones con hechos breves.", "要約には短い事実を並べた 5 つのセクションだけを使えます。"},
    {"As cinco seções do resumo são obrigatórias.", "The summary's five sections are required.",
     "Las cinco secciones del resumen son obligatorias.", "要約の 5 つのセクションはすべて必要です。"},
};
RegistroDeTabela registro(kRegistrosLinhas);
} // namespace
} // namespace zerezi::textos
