#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Ação de navegador desconhecida.", "Unknown browser action.", "Acción de navegador desconocida.", "不明なブラウザー操作です。"},
    {"Não foi possível agir no navegador: ", "Could not act in the browser: ", "No se pudo actuar en el navegador: ", "ブラウザーで操作できませんでした: "},
    {"nenhuma extensão do navegador está conectada.", "no browser extension is connected.", "no hay ninguna extensión del navegador conectada.", "ブラウザー拡張機能が接続されていません。"},
    {"a extensão recusou a ação.", "the extension refused the action.", "la extensión rechazó la acción.", "拡張機能が操作を拒否しました。"},
    {"Lendo", "Reading", "Leyendo", "読み込み中"},
    {"Gravando", "Writing", "Guardando", "書き込み中"},
    {"Editando", "Editing", "Editando", "編集中"},
    {"Aplicando alterações", "Applying changes", "Aplicando cambios", "変更を適用中"},
    {"Criando planilha", "Creating spreadsheet", "Creando hoja de cálculo", "スプレッドシートを作成中"},
    {"Editando planilha", "Editing spreadsheet", "Editando hoja de cálculo", "スプレッドシートを編集中"},
    {"Criando documento", "Creating document", "Creando documento", "ドキュメントを作成中"},
    {"Editando documento", "Editing document", "Editando documento", "ドキュメントを編集中"},
    {"Criando apresentação", "Creating presentation", "Creando presentación", "プレゼンテーションを作成中"},
    {"Editando apresentação", "Editing presentation", "Editando presentación", "プレゼンテーションを編集中"},
    {"Removendo", "Removing", "Eliminando", "削除中"},
    {"Procurando", "Looking for", "Buscando", "検索中"},
    {"Listando", "Listing", "Listando", "一覧表示中"},
    {"Buscando por", "Searching for", "Buscando", "検索中:"},
    {"Lendo a aba aberta no Zerezi", "Reading the tab open in Zerezi", "Leyendo la pestaña abierta en Zerezi", "Zerezi で開いているタブを読み込み中"},
    {"Abrindo", "Opening", "Abriendo", "開いています"},
    {"Lendo a tela do aparelho", "Reading the device screen", "Leyendo la pantalla del dispositivo", "デバイスの画面を読み込み中"},
    {"Controlando o aparelho", "Controlling the device", "Controlando el dispositivo", "デバイスを操作中"},
    {"Executando", "Running", "Ejecutando", "実行中"},
    {"Validando projeto", "Validating project", "Validando proyecto", "プロジェクトを検証中"},
    {"Delegando", "Delegating", "Delegando", "委任中"},
    {"trabalho em segundo plano", "background work", "trabajo en segundo plano", "バックグラウンド作業"},
    {"Consultando trabalhadores", "Checking workers", "Consultando trabajadores", "ワーカーを確認中"},
    {"Orientando", "Guiding", "Orientando", "指示中"},
    {"Cancelando", "Cancelling", "Cancelando", "キャンセル中"},
    {"Gerando imagem", "Generating image", "Generando imagen", "画像を生成中"},
    {"Capturando página local", "Capturing local page", "Capturando página local", "ローカルページをキャプチャ中"},
    {"Esperando sua resposta", "Waiting for your answer", "Esperando tu respuesta", "あなたの回答を待っています"},
    {"Editando notebook", "Editing notebook", "Editando notebook", "ノートブックを編集中"},
    {"Ferramenta da ZU", "ZU tool", "Herramienta de ZU", "ZU のツール"},
    {"Ação concluída.", "Action completed.", "Acción completada.", "操作が完了しました。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
