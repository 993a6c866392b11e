#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoOficial[] = {
    {"atualizado para", "updated to", "actualizado a", "を更新しました:"},
    {"Não consegui atualizar o", "Could not update", "No pude actualizar", "更新できませんでした:"},
    {"Veja o passo manual em Ajustes › Provedores.", "See the manual step in Settings › Providers.", "Mira el paso manual en Ajustes › Proveedores.", "「設定 › プロバイダー」で手動の手順を確認してください。"},
    {"Conectado como", "Signed in as", "Conectado como", "サインイン中:"},
    {"plano", "plan", "plan", "プラン"},
    {"conta ", "account ", "cuenta ", "アカウント "},
    {"token de assinatura", "subscription token", "token de suscripción", "サブスクリプショントークン"},
    {"chave de API", "API key", "clave de API", "API キー"},
    {"Conta não conectada.", "Account not signed in.", "Cuenta no conectada.", "アカウントは接続されていません。"},
};
RegistroDeTabela registroDoOficial(kLinhasDoOficial);
} // namespace
} // namespace zerezi::textos
