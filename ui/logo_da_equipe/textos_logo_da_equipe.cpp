#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_logo_da_equipe_detalhe {
constexpr Traducao kLinhas[] = {
    {"Escolher a logo", "Choose the logo", "Elegir el logo", "ロゴを選択"},
    {"Imagem grande demais (até 12 MB).", "Image too large (up to 12 MB).", "Imagen demasiado grande (hasta 12 MB).",
     "画像が大きすぎます（12 MB まで）。"},
    {"Não consegui ler esta imagem.", "I couldn't read this image.", "No pude leer esta imagen.",
     "この画像を読み込めませんでした。"},
    {"Ajustar a logo", "Adjust the logo", "Ajustar el logo", "ロゴを調整"},
    {"Arraste e aproxime. O que ficar no quadro vira a logo.",
     "Drag and zoom. Whatever stays inside the frame becomes the logo.",
     "Arrastra y acerca. Lo que quede en el marco será el logo.", "ドラッグして拡大してください。枠の中がロゴになります。"},
    {"Usar esta logo", "Use this logo", "Usar este logo", "このロゴを使う"},
};
RegistroDeTabela registro(kLinhas);
} // namespace textos_logo_da_equipe_detalhe
} // namespace zerezi::textos
