#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Usar este agente", "Use this agent", "Usar este agente", "このエージェントを使う"},
    {"Sem instruções.", "No instructions.", "Sin instrucciones.", "指示はありません。"},
    {"Nenhum agente encontrado ainda.", "No agent found yet.", "Todavía no se encontró ningún agente.",
     "まだエージェントは見つかっていません。"},
    {"Não foi possível usar este agente", "Could not use this agent", "No se pudo usar este agente",
     "このエージェントを使えませんでした"},
    {"A conta mudou.", "The account changed.", "La cuenta cambió.", "アカウントが変わりました。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
