#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDaAtualizacaoOficial[] = {
    {"O Zerezi vai rodar este comando neste computador, só depois da sua confirmação:", "Zerezi will run this command on this computer, only after you confirm:", "Zerezi ejecutará este comando en este equipo, solo después de tu confirmación:", "Zerezi はあなたが確認した後にだけ、このコンピューターでこのコマンドを実行します:"},
    {"Rodar comando", "Run command", "Ejecutar comando", "コマンドを実行"},
    {"Atualização disponível", "Update available", "Actualización disponible", "アップデートがあります"},
    {"atualizado", "up to date", "actualizado", "最新"},
    {"Atualizar provedor", "Update provider", "Actualizar proveedor", "プロバイダーを更新"},
    {"Atualizações disponíveis", "Updates available", "Actualizaciones disponibles", "利用可能なアップデート"},
    {"Provedores da sua conta em dia", "Your account's providers are up to date", "Los proveedores de tu cuenta están al día", "アカウントのプロバイダーは最新です"},
    {"Atualizar todos", "Update all", "Actualizar todos", "すべて更新"},
    {"Conferir", "Check", "Revisar", "確認"},
    {"Atualizar automaticamente", "Update automatically", "Actualizar automáticamente", "自動で更新"},
    {"Ao abrir o app e uma vez por dia, só pelo npm e só para os clientes instalados com ele, sem interromper conversas.", "When the app opens and once a day, only through npm and only for the tools installed with it, without interrupting conversations.", "Al abrir la app y una vez al día, solo por npm y solo para los clientes instalados con él, sin interrumpir conversaciones.", "アプリを開いたときと 1 日 1 回、npm でインストールしたクライアントだけを npm で更新します。会話は中断しません。"},
};
RegistroDeTabela registroDaAtualizacaoOficial(kLinhasDaAtualizacaoOficial);
} // namespace
} // namespace zerezi::textos
