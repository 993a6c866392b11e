#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Atualizado em {data}", "Updated on {data}", "Actualizado el {data}", "{data} 更新"},
    {"Modelos de código aberto com licença livre, baixados direto do Hugging Face. O selo diz como cada um roda neste PC.",
     "Open-source models with a free licence, downloaded straight from Hugging Face. The badge tells how each one runs on "
     "this PC.",
     "Modelos de código abierto con licencia libre, descargados directo de Hugging Face. El sello dice cómo funciona cada "
     "uno en este PC.",
     "自由なライセンスのオープンソースモデル。Hugging Face から直接ダウンロードします。バッジはこの PC での動き方を示します。"},
    {"Família", "Family", "Familia", "ファミリー"},
    {"Todas as famílias", "All families", "Todas las familias", "すべてのファミリー"},
    {"Carregando o catálogo…", "Loading the catalogue…", "Cargando el catálogo…", "カタログを読み込み中…"},
    {"O catálogo não carregou. Confira a internet e tente de novo.",
     "The catalogue didn't load. Check the internet and try again.",
     "El catálogo no cargó. Revisa internet e inténtalo de nuevo.",
     "カタログを読み込めませんでした。インターネットを確認して、もう一度お試しください。"},
    {"Nenhum modelo com esses filtros.", "No model with these filters.", "Ningún modelo con estos filtros.",
     "この条件に合うモデルはありません。"},
    {"Licença do modelo", "Model licence", "Licencia del modelo", "モデルのライセンス"},
    {"Licença", "Licence", "Licencia", "ライセンス"},
    {"não informada", "not stated", "no informada", "記載なし"},
    {"{nome} é distribuído por {repo} sob a licença {lic}.", "{nome} is distributed by {repo} under the {lic} licence.",
     "{nome} es distribuido por {repo} bajo la licencia {lic}.", "{nome} は {repo} が {lic} ライセンスで配布しています。"},
    {"É uma licença livre: pode usar, inclusive no trabalho. O download vem direto do Hugging Face.",
     "It's a free licence: you can use it, at work too. The download comes straight from Hugging Face.",
     "Es una licencia libre: puedes usarlo, incluso en el trabajo. La descarga viene directo de Hugging Face.",
     "自由なライセンスです。仕事でも使えます。ダウンロードは Hugging Face から直接行われます。"},
    {"Esta licença pode ter restrições. Leia antes de usar.", "This licence may have restrictions. Read it before using.",
     "Esta licencia puede tener restricciones. Léela antes de usar.", "このライセンスには制限があるかもしれません。使う前に読んでください。"},
    {"Ler a licença", "Read the licence", "Leer la licencia", "ライセンスを読む"},
    {"Li e aceito a licença deste modelo", "I have read and accept this model's licence",
     "Leí y acepto la licencia de este modelo", "このモデルのライセンスを読み、同意します"},
    {"Baixando {nome} direto do Hugging Face.", "Downloading {nome} straight from Hugging Face.",
     "Descargando {nome} directo de Hugging Face.", "{nome} を Hugging Face から直接ダウンロード中。"},
    {"Buscar no Hugging Face", "Search Hugging Face", "Buscar en Hugging Face", "Hugging Face で探す"},
    {"Qualquer modelo GGUF público. Fora do catálogo, confira a licença antes de usar.",
     "Any public GGUF model. Outside the catalogue, check the licence before using it.",
     "Cualquier modelo GGUF público. Fuera del catálogo, revisa la licencia antes de usarlo.",
     "公開されている任意の GGUF モデル。カタログ外のものは、使う前にライセンスを確認してください。"},
    {"Ex.: qwen, mistral, gemma, phi", "E.g.: qwen, mistral, gemma, phi", "Ej.: qwen, mistral, gemma, phi",
     "例: qwen、mistral、gemma、phi"},
    {"Nada encontrado com esse nome.", "Nothing found with that name.", "Nada encontrado con ese nombre.",
     "その名前では見つかりませんでした。"},
    // After a count: "3 partes".
    {"partes", "parts", "partes", "分割"},
    {"Este repositório não tem arquivos GGUF.", "This repository has no GGUF files.",
     "Este repositorio no tiene archivos GGUF.", "このリポジトリには GGUF ファイルがありません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
