#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoOficial[] = {
    {"atualizado para", "updated to", "actualizado a", "を更新しました:"},
    {"Não consegui atualizar o", "Could not update", "No pude actualizar", "更新できませんでした:"},
    {"Veja o passo manual em Ajustes › Provedores.", "See the manual step in Settings › Providers.", "Mira el paso manual en Ajustes › Proveedores.", "「設定 › プロバイダー」で手動の手順を確認してください。"},
};
RegistroDeTabela registroDoOficial(kLinhasDoOficial);
} // namespace
} // namespace zerezi::textos
