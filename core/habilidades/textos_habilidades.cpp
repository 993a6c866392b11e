#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

// The texts the catalogue rules hand to the pages, which translate them.
constexpr Traducao kLinhasDasHabilidades[] = {
    {"O catálogo veio em um formato inesperado.", "The catalogue came in an unexpected format.",
     "El catálogo llegó en un formato inesperado.", "カタログが想定外の形式で届きました。"},
    {"Aguardando confirmação", "Waiting for confirmation", "Esperando confirmación", "確認を待っています"},
    {"Conectado com sucesso", "Connected successfully", "Conectado correctamente", "接続しました"},
    {"Não conectou", "Did not connect", "No se conectó", "接続できませんでした"},
    {"Conexão caiu; não consegui conferir", "The connection dropped; I couldn't check",
     "La conexión se cayó; no pude comprobarlo", "接続が切れたため、確認できませんでした"},
    {"Não conectou; tente novamente", "Did not connect; try again", "No se conectó; inténtalo de nuevo",
     "接続できませんでした。もう一度お試しください"},
    {"Conectar conta Google", "Connect Google account", "Conectar cuenta de Google", "Google アカウントを接続"},
    {"Abrindo o Google...", "Opening Google...", "Abriendo Google...", "Google を開いています..."},
    {"Desconectar conta Google", "Disconnect Google account", "Desconectar cuenta de Google",
     "Google アカウントの接続を解除"},
    {"Conectar GitHub", "Connect GitHub", "Conectar GitHub", "GitHub を接続"},
    {"Abrindo o GitHub...", "Opening GitHub...", "Abriendo GitHub...", "GitHub を開いています..."},
    {"Desconectar GitHub", "Disconnect GitHub", "Desconectar GitHub", "GitHub の接続を解除"},
    {"Conectar e-mail privado", "Connect private e-mail", "Conectar correo privado", "プライベートメールを接続"},
    {"Desconectar e-mail privado", "Disconnect private e-mail", "Desconectar correo privado",
     "プライベートメールの接続を解除"},
    {"Conectar banco externo", "Connect external database", "Conectar base de datos externa", "外部データベースを接続"},
    {"Desconectar banco de dados", "Disconnect database", "Desconectar base de datos", "データベースの接続を解除"},
    {"Conectar WhatsApp Business", "Connect WhatsApp Business", "Conectar WhatsApp Business",
     "WhatsApp Business を接続"},
    {"Desconectar WhatsApp Business", "Disconnect WhatsApp Business", "Desconectar WhatsApp Business",
     "WhatsApp Business の接続を解除"},
    {"Conectar Messenger e Instagram", "Connect Messenger and Instagram", "Conectar Messenger e Instagram",
     "Messenger と Instagram を接続"},
    {"Desconectar uma Página ou Instagram", "Disconnect a Page or Instagram", "Desconectar una Página o Instagram",
     "ページまたは Instagram の接続を解除"},
    {"Outros", "Others", "Otros", "その他"},
};
RegistroDeTabela registroDasHabilidades(kLinhasDasHabilidades);

} // namespace
} // namespace zerezi::textos
