#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Terminal ao lado", "Terminal beside", "Terminal al lado", "ターミナルを横に"},
    {"Escolher onde rodar", "Choose where to run", "Elegir dónde ejecutar", "実行場所を選択"},
    {"Limpar", "Clear", "Limpiar", "クリア"},
    {"Encerrar sessão", "End session", "Terminar sesión", "セッションを終了"},
    {"Este computador", "This computer", "Este equipo", "このコンピューター"},
    {"O terminal desta máquina", "This machine's terminal", "La terminal de esta máquina", "このマシンのターミナル"},
    {"Servidor por SSH", "Server over SSH", "Servidor por SSH", "SSH のサーバー"},
    {"Conectado em", "Connected to", "Conectado a", "接続先"},
    {"Nenhum servidor conectado", "No server connected", "Ningún servidor conectado", "接続中のサーバーはありません"},
    {"Problemas", "Problems", "Problemas", "問題"},
    {"Testes", "Tests", "Pruebas", "テスト"},
    {"passaram", "passed", "pasaron", "成功"},
    {"falharam", "failed", "fallaron", "失敗"},
    {"ignorados", "skipped", "omitidas", "スキップ"},
    {"está bloqueado. Libere em Ajustes → Permissões.", "is blocked. Allow it in Settings → Permissions.",
     "está bloqueado. Permítelo en Ajustes → Permisos.", "はブロックされています。設定 → 権限 で許可してください。"},
    {"Sessão encerrada.", "Session ended.", "Sesión terminada.", "セッションは終了しました。"},
    {"Abrir de novo", "Open again", "Abrir de nuevo", "もう一度開く"},
    {"Arquivo não encontrado", "File not found", "Archivo no encontrado", "ファイルが見つかりません"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
