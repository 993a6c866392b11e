#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Testar no navegador", "Test in the browser", "Probar en el navegador", "ブラウザーでテスト"},
    {"Arquivo não está disponível neste aparelho.", "The file is not available on this device.",
     "El archivo no está disponible en este dispositivo.", "このデバイスではファイルを利用できません。"},
    {"Não consegui abrir o arquivo.", "I couldn't open the file.", "No pude abrir el archivo.",
     "ファイルを開けませんでした。"},
    {"linhas recebidas", "lines received", "líneas recibidas", "行を受信"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
