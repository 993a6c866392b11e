#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Não foi possível sincronizar o plano.", "The plan could not be synced.", "No se pudo sincronizar el plan.", "プランを同期できませんでした。"},
    {"A conta mudou durante o envio.", "The account changed while sending.", "La cuenta cambió durante el envío.", "送信中にアカウントが変わりました。"},
    {"Entre na sua conta para usar o Modo Plano.", "Sign in to your account to use Plan mode.", "Inicia sesión en tu cuenta para usar el Modo Plan.", "プランモードを使うにはアカウントにログインしてください。"},
    {"Referência bloqueada.", "Reference blocked.", "Referencia bloqueada.", "参照がブロックされました。"},
    {"A lista de memórias da conta veio incompleta.", "The account's memory list arrived incomplete.", "La lista de memorias de la cuenta llegó incompleta.", "アカウントのメモリー一覧が不完全な状態で届きました。"},
    {"A lista de servidores MCP da conta veio incompleta.", "The account's MCP server list arrived incomplete.", "La lista de servidores MCP de la cuenta llegó incompleta.", "アカウントの MCP サーバー一覧が不完全な状態で届きました。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
