#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Gerou uma imagem", "Generated an image", "Generó una imagen", "画像を生成しました"},
    {"A confirmação do checkpoint falhou. A execução não será repetida automaticamente.",
     "The checkpoint confirmation failed. The run will not be repeated automatically.",
     "La confirmación del checkpoint falló. La ejecución no se repetirá automáticamente.",
     "チェックポイントの確認に失敗しました。実行は自動では繰り返されません。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
