#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Buscar habilidade", "Search skills", "Buscar habilidad", "スキルを検索"},
    {"Buscar conexão ou conta", "Search connections or accounts", "Buscar conexión o cuenta", "接続またはアカウントを検索"},
    {"Entre na sua conta para escolher as habilidades.", "Sign in to your account to choose the skills.",
     "Inicia sesión en tu cuenta para elegir las habilidades.", "スキルを選ぶにはアカウントにログインしてください。"},
    {"Disponível com a permissão de arquivos", "Available with the file permission", "Disponible con el permiso de archivos",
     "ファイルの権限で利用できます"},
    {"Indisponível nesta conta", "Not available on this account", "No disponible en esta cuenta",
     "このアカウントでは利用できません"},
    {"Indisponíveis nesta conta", "Not available on this account", "No disponibles en esta cuenta",
     "このアカウントでは利用不可"},
    {"Ativa", "On", "Activa", "オン"},
    {"Disponíveis", "Available", "Disponibles", "利用可能"},
    {"Servidores", "Servers", "Servidores", "サーバー"},
    {"Ligar", "Turn on", "Activar", "オンにする"},
    {"Desligar", "Turn off", "Desactivar", "オフにする"},
    {"Carregando", "Loading", "Cargando", "読み込み中"},
    {"Ver", "View", "Ver", "表示"},
    {"Chat do site", "Website chat", "Chat del sitio", "サイトチャット"},
    {"Algo deu errado. Tente de novo.", "Something went wrong. Try again.", "Algo salió mal. Inténtalo de nuevo.",
     "問題が発生しました。もう一度お試しください。"},
    {"Ligada, esta habilidade fica disponível para a IA usar quando o pedido precisar dela.",
     "When on, this skill is available for the AI to use whenever a request needs it.",
     "Activada, esta habilidad queda disponible para que la IA la use cuando la solicitud lo necesite.",
     "オンにすると、依頼に必要なときに AI がこのスキルを使えるようになります。"},
    {"As conversas ficam no seu aparelho: o Zerezi só repassa, cifrado. Nunca usa o número da Tamsel.",
     "Conversations stay on your device: Zerezi only relays them, encrypted. It never uses Tamsel's number.",
     "Las conversaciones quedan en tu dispositivo: Zerezi solo las reenvía, cifradas. Nunca usa el número de Tamsel.",
     "会話はあなたのデバイスに残ります。Zerezi は暗号化して中継するだけで、Tamsel の番号は使いません。"},
    {"As conversas ficam no seu aparelho: o Zerezi só repassa, cifrado. Nunca usa as Páginas da Tamsel.",
     "Conversations stay on your device: Zerezi only relays them, encrypted. It never uses Tamsel's Pages.",
     "Las conversaciones quedan en tu dispositivo: Zerezi solo las reenvía, cifradas. Nunca usa las Páginas de Tamsel.",
     "会話はあなたのデバイスに残ります。Zerezi は暗号化して中継するだけで、Tamsel のページは使いません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
