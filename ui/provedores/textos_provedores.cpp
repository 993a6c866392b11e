#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Conectado", "Connected", "Conectado", "接続済み"},
    {"Conta oficial", "Official account", "Cuenta oficial", "公式アカウント"},
    {"Chave própria", "Own key", "Clave propia", "独自キー"},
    {"Local", "Local", "Local", "ローカル"},
    {"Nenhum modelo carregado ainda.", "No models loaded yet.", "Aún no se cargó ningún modelo.",
     "まだモデルが読み込まれていません。"},
    {"Modelos ativos", "Active models", "Modelos activos", "有効なモデル"},
    {"em uso", "in use", "en uso", "使用中"},
    {"Configurar", "Configure", "Configurar", "設定"},
    {"Atualizar modelos", "Refresh models", "Actualizar modelos", "モデルを更新"},
    {"não instalado", "not installed", "no instalado", "未インストール"},
    {"Provedores", "Providers", "Proveedores", "プロバイダー"},
    {"Adicionar provedor", "Add provider", "Agregar proveedor", "プロバイダーを追加"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
