#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"A cota do plano volta à meia-noite (horário de Brasília).",
     "The plan's quota comes back at midnight (Brasília time).",
     "La cuota del plan vuelve a medianoche (hora de Brasilia).", "プランの上限は深夜0時（ブラジリア時間）に戻ります。"},
    {"A cota do plano volta no dia 1º do próximo mês.", "The plan's quota comes back on the 1st of next month.",
     "La cuota del plan vuelve el día 1 del próximo mes.", "プランの上限は来月1日に戻ります。"},
    {"A cota da semana volta aos poucos, conforme os dias mais antigos saem da conta.",
     "The week's quota comes back gradually, as the oldest days drop out of the count.",
     "La cuota de la semana vuelve poco a poco, a medida que los días más antiguos salen de la cuenta.",
     "週の上限は、古い日が集計から外れるにつれて少しずつ戻ります。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
