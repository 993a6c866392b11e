#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Analisando este PC…", "Analysing this PC…", "Analizando este PC…", "この PC を分析中…"},
    {"No seu PC", "On your PC", "En tu PC", "この PC にあります"},
    {"Conferindo…", "Verifying…", "Verificando…", "確認中…"},
    {"Parou com erro", "Stopped with an error", "Se detuvo con error", "エラーで停止しました"},
    {"{n} downloads no último mês", "{n} downloads in the last month", "{n} descargas en el último mes",
     "先月のダウンロード数 {n}"},
    {"{n} curtidas no Hugging Face", "{n} likes on Hugging Face", "{n} me gusta en Hugging Face",
     "Hugging Face で {n} いいね"},
    {"Recomendado para o seu PC", "Recommended for your PC", "Recomendado para tu PC", "この PC へのおすすめ"},
    {"por {org}", "by {org}", "de {org}", "提供: {org}"},
    {"ontem", "yesterday", "ayer", "昨日"},
    {"há {n} dias", "{n} days ago", "hace {n} días", "{n} 日前"},
    {"há 1 mês", "1 month ago", "hace 1 mes", "1 か月前"},
    {"há {n} meses", "{n} months ago", "hace {n} meses", "{n} か月前"},
    {"há 1 ano", "1 year ago", "hace 1 año", "1 年前"},
    {"há {n} anos", "{n} years ago", "hace {n} años", "{n} 年前"},
    {"Leve", "Light", "Ligero", "軽量"},
    {"Visão", "Vision", "Visión", "画像認識"},
    {"Contar o uso da IA local nas estatísticas do Zerezi", "Count local AI use in Zerezi's statistics",
     "Contar el uso de la IA local en las estadísticas de Zerezi", "ローカル AI の利用を Zerezi の統計に含める"},
    {"Envia só quantidades (respostas e tokens) e o tipo de aparelho. Nunca o que você escreve nem o que a IA "
     "responde.",
     "Sends only counts (answers and tokens) and the kind of device. Never what you write or what the AI answers.",
     "Envía solo cantidades (respuestas y tokens) y el tipo de dispositivo. Nunca lo que escribes ni lo que responde "
     "la IA.",
     "送信するのは数量（回答数とトークン数）と端末の種類だけです。あなたが書いた内容や AI の回答は送信しません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
