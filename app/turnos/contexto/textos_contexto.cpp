#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"o aplicativo não conseguiu ler este arquivo", "the app could not read this file",
     "la aplicación no pudo leer este archivo", "アプリはこのファイルを読み取れませんでした"},
    {"Diga isso a quem perguntou em vez de adivinhar o conteúdo.",
     "Tell that to whoever asked instead of guessing the content.",
     "Díselo a quien preguntó en lugar de adivinar el contenido.",
     "内容を推測せず、質問した人にそのことを伝えてください。"},
    {"formato não suportado", "unsupported format", "formato no compatible", "サポートされていない形式"},
    {"Anexo deixado de fora", "Attachment left out", "Adjunto dejado fuera", "除外された添付ファイル"},
    {"imagem", "image", "imagen", "画像"},
    {"o arquivo está fora das pastas do aplicativo", "the file is outside the app's folders",
     "el archivo está fuera de las carpetas de la aplicación", "ファイルがアプリのフォルダーの外にあります"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
