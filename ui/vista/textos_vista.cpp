#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Seu espaço de conversa, código e ferramentas de IA.", "Your space for chat, code and AI tools.",
     "Tu espacio de conversación, código y herramientas de IA.", "会話、コード、AI ツールのためのあなたのスペース。"},
    {"Ajustes", "Settings", "Ajustes", "設定"},
    {"Sobre", "About", "Acerca de", "このアプリについて"},
    {"Relatar um problema", "Report a problem", "Informar un problema", "問題を報告"},
    {"Carregar mais", "Load more", "Cargar más", "さらに読み込む"},
    {"Fixadas", "Pinned", "Fijadas", "ピン留め"},
    {"Ontem", "Yesterday", "Ayer", "昨日"},
    {"Este mês", "This month", "Este mes", "今月"},
    {"Chats", "Chats", "Chats", "チャット"},
    {"Janeiro", "January", "Enero", "1月"},
    {"Fevereiro", "February", "Febrero", "2月"},
    {"Março", "March", "Marzo", "3月"},
    {"Abril", "April", "Abril", "4月"},
    {"Maio", "May", "Mayo", "5月"},
    {"Junho", "June", "Junio", "6月"},
    {"Julho", "July", "Julio", "7月"},
    {"Agosto", "August", "Agosto", "8月"},
    {"Setembro", "September", "Septiembre", "9月"},
    {"Outubro", "October", "Octubre", "10月"},
    {"Novembro", "November", "Noviembre", "11月"},
    {"Dezembro", "December", "Diciembre", "12月"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
