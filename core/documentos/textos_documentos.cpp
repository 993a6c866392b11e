#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Documento anexado", "Attached document", "Documento adjunto", "添付ドキュメント"},
    {"documento cortado aqui: é maior que cabe numa mensagem", "document cut here: it is larger than fits in a message",
     "documento cortado aquí: es más grande de lo que cabe en un mensaje",
     "ドキュメントはここで切り詰められました: 1 つのメッセージに収まらない大きさです"},
    {"fim do documento", "end of document", "fin del documento", "ドキュメントの終わり"},
    {"Slide", "Slide", "Diapositiva", "スライド"},
    {"Por segurança, o Zerezi não abre programas, scripts nem atalhos de aplicativo. Salve o arquivo e confira "
     "antes de usar.",
     "For safety, Zerezi does not open programs, scripts or application launchers. Save the file and check it "
     "before using it.",
     "Por seguridad, Zerezi no abre programas, scripts ni accesos directos de aplicaciones. Guarda el archivo y "
     "revísalo antes de usarlo.",
     "安全のため、Zerezi はプログラム、スクリプト、アプリのランチャーを開きません。ファイルを保存して確認してから使ってください。"},
    {"Este arquivo não está mais aqui.", "This file is no longer here.", "Este archivo ya no está aquí.",
     "このファイルはもうここにありません。"},
    {"Não consegui ler este arquivo.", "I couldn't read this file.", "No pude leer este archivo.",
     "このファイルを読み込めませんでした。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
