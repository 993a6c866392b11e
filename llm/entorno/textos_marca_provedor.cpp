#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Modelo não identificado", "Unidentified model", "Modelo no identificado", "不明なモデル"},
    {"Zerezi ZU (operador)", "Zerezi ZU (operator)", "Zerezi ZU (operador)", "Zerezi ZU（オペレーター）"},
    {"Zerezi (brenlo automática)", "Zerezi (automatic brenlo)", "Zerezi (brenlo automática)",
     "Zerezi（自動 brenlo）"},
    {"IA local", "Local AI", "IA local", "ローカル AI"},
    {"30 dias", "30 days", "30 días", "30 日"},
    {"dias", "days", "días", "日"},
    {"hoje", "today", "hoy", "今日"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
