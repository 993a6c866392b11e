#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_diario_no_painel_detalhe {
constexpr Traducao kLinhasDoDiario[] = {
    {"Não foi possível ler o diário local.", "The local logbook could not be read.",
     "No se pudo leer el cuaderno local.", "ローカルの航海日誌を読み込めませんでした。"},
    {"O diário começa na primeira rodada da missão.", "The logbook starts with the mission's first round.",
     "El cuaderno empieza con la primera ronda de la misión.", "航海日誌はミッションの最初のラウンドから始まります。"},
    {"Ver todo o diário", "See the whole logbook", "Ver todo el cuaderno", "航海日誌をすべて見る"},
};
RegistroDeTabela registroDoDiario(kLinhasDoDiario);
} // namespace textos_diario_no_painel_detalhe
} // namespace zerezi::textos
