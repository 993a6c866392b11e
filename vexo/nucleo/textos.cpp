#include "vexo/nucleo/textos.hpp"

#include <array>
#include <iterator>

namespace zerezi {

namespace {

struct Entrada {
  std::string_view chave;
  std::string_view texto;
};

const Entrada kPt[] = {
    {"consentimento_titulo", "Antes de enviar ao Vexo"},
    {"consentimento_texto", "Seu texto será processado pela Tamsel/Zerezi e poderá ser enviado ao Claude (Anthropic) se o motor principal falhar. Fotos e quadros de vídeo são analisados pelo motor da Tamsel; os anexos ficam disponíveis à equipe. Você autoriza esse envio? A permissão vale só enquanto este painel estiver aberto."},
    {"consentimento_aceitar", "Autorizar envio"},
    {"consentimento_recusar", "Não autorizar"},
    {"consentimento_recusado", "Envio não autorizado. Nenhum texto ou anexo deste relato foi enviado. Meus relatos continua disponível."},
    {"titulo", "Vexo · Central de Relatos"},
    {"ola", "Oi! Eu sou o Vexo. Me conta o que aconteceu. Pode anexar uma foto ou vídeo."},
    {"digitando", "Vexo está digitando…"},
    {"registrando", "Registrando seu relato…"},
    {"campo", "Conte o que aconteceu…"},
    {"enviar", "Enviar"},
    {"registrar", "Registrar este relato"},
    {"criado", "Seu relato foi criado ✅"},
    {"meus", "Meus relatos"},
    {"voltar", "Voltar ao chat"},
    {"fechar", "Fechar"},
    {"anexar", "Anexar foto ou vídeo"},
    {"print", "Revisar captura da tela"},
    {"remover", "Remover anexo"},
    {"erro", "Não foi possível concluir. Tente novamente."},
    {"conta_alterada", "A conta mudou. Feche este painel e abra novamente."},
    {"entrar", "Entre na sua conta para consultar seus relatos."},
    {"vazio", "Você ainda não tem relatos."},
    {"recebido", "Recebido"},
    {"concluido", "Concluído"},
    {"corrigindo", "Corrigindo"},
    {"publicado", "Publicado na versão"},
    {"rejeitado", "Não será feito"},
    {"anexo_invalido", "Até 4 anexos, 8 MB por arquivo e 12 MB no total."},
    {"tipo_anexo_invalido", "O relato aceita apenas fotos e vídeos."},
    {"revisar", "Revise antes de anexar. Arraste sobre os dados que deseja cobrir."},
    {"anexar_print", "Anexar esta captura"},
    {"cancelar", "Cancelar"},
    {"limpar", "Desfazer coberturas"},
    {"revisar_teclado", "Pelo teclado, na imagem: Enter põe uma cobertura, as setas a movem, Shift com as setas muda o tamanho, Page Up e Page Down trocam de cobertura e Delete tira a escolhida."},
    {"cobertura_escolhida", "Cobertura {n} de {total}: {x}% da esquerda, {y}% do topo, {l}% de largura, {a}% de altura."},
    {"cobertura_removida", "Cobertura removida. Restam {total}."},
    {"tela", "Captura de tela"},
    {"foto", "Foto da galeria"},
    {"camera", "Câmera"},
    {"camera_video", "Gravar vídeo"},
    {"video_invalido", "Vídeo de até 60 segundos. Escolha um clipe menor."},
    {"video", "Vídeo"},
    {"arquivo", "Escolher arquivo"},
};

const Entrada kEn[] = {
    {"consentimento_titulo", "Before sending to Vexo"},
    {"consentimento_texto", "Your text will be processed by Tamsel/Zerezi and may be sent to Claude (Anthropic) if the primary engine fails. Images and video frames are analyzed by the Tamsel engine; attachments remain available to the team. Do you authorize this transfer? Permission lasts only while this panel is open."},
    {"consentimento_aceitar", "Authorize transfer"},
    {"consentimento_recusar", "Do not authorize"},
    {"consentimento_recusado", "Transfer not authorized. No text or attachment from this report has been sent. My reports is still available."},
    {"titulo", "Vexo · Reports desk"},
    {"ola", "Hi! I am Vexo. Tell me what happened. You can attach a photo or video."},
    {"digitando", "Vexo is typing…"},
    {"registrando", "Submitting your report…"},
    {"campo", "Tell me what happened…"},
    {"enviar", "Send"},
    {"registrar", "Submit this report"},
    {"criado", "Your report was created ✅"},
    {"meus", "My reports"},
    {"voltar", "Back to chat"},
    {"fechar", "Close"},
    {"anexar", "Attach photo or video"},
    {"print", "Review screenshot"},
    {"remover", "Remove attachment"},
    {"erro", "Unable to complete. Please try again."},
    {"conta_alterada", "The account changed. Close this panel and open it again."},
    {"entrar", "Sign in to view your reports."},
    {"vazio", "You have no reports yet."},
    {"recebido", "Received"},
    {"concluido", "Completed"},
    {"corrigindo", "Being fixed"},
    {"publicado", "Published in version"},
    {"rejeitado", "Will not be implemented"},
    {"anexo_invalido", "Up to 4 attachments, 8 MB each and 12 MB in total."},
    {"tipo_anexo_invalido", "Reports accept only photos and videos."},
    {"revisar", "Review before attaching. Drag over any data you want to cover."},
    {"anexar_print", "Attach this screenshot"},
    {"cancelar", "Cancel"},
    {"limpar", "Undo covers"},
    {"revisar_teclado", "With the keyboard, on the image: Enter puts a cover, the arrows move it, Shift with the arrows changes its size, Page Up and Page Down switch covers and Delete removes the chosen one."},
    {"cobertura_escolhida", "Cover {n} of {total}: {x}% from the left, {y}% from the top, {l}% wide, {a}% high."},
    {"cobertura_removida", "Cover removed. {total} left."},
    {"tela", "Screenshot"},
    {"foto", "Photo library"},
    {"camera", "Camera"},
    {"camera_video", "Record video"},
    {"video_invalido", "Videos up to 60 seconds. Choose a shorter clip."},
    {"video", "Video"},
    {"arquivo", "Choose file"},
};

const Entrada kJa[] = {
    {"consentimento_titulo", "Vexoに送信する前に"},
    {"consentimento_texto", "本文はTamsel/Zereziが処理します。主な処理エンジンで問題が起きた場合、本文がClaude（Anthropic）に送られることがあります。写真と動画のフレームはTamselのエンジンが確認し、添付ファイルは担当チームが利用できます。この送信を許可しますか。許可は、このパネルを開いている間だけ有効です。"},
    {"consentimento_aceitar", "送信を許可する"},
    {"consentimento_recusar", "許可しない"},
    {"consentimento_recusado", "送信は許可されていません。この報告の本文や添付ファイルは送信されていません。「自分の報告」は引き続き利用できます。"},
    {"titulo", "Vexo · 報告窓口"},
    {"ola", "こんにちは、Vexoです。何が起きたか教えてください。写真や動画も添付できます。"},
    {"digitando", "Vexoが入力中…"},
    {"registrando", "報告を送信中…"},
    {"campo", "何が起きましたか？"},
    {"enviar", "送信"},
    {"registrar", "この報告を登録"},
    {"criado", "報告を受け付けました ✅"},
    {"meus", "自分の報告"},
    {"voltar", "チャットに戻る"},
    {"fechar", "閉じる"},
    {"anexar", "写真・動画を添付"},
    {"print", "画面のキャプチャを確認"},
    {"remover", "添付を削除"},
    {"erro", "完了できませんでした。もう一度お試しください。"},
    {"conta_alterada", "アカウントが変わりました。閉じてから開き直してください。"},
    {"entrar", "報告を見るにはログインしてください。"},
    {"vazio", "報告はまだありません。"},
    {"recebido", "受付済み"},
    {"concluido", "完了"},
    {"corrigindo", "修正中"},
    {"publicado", "公開バージョン"},
    {"rejeitado", "対応しない理由"},
    {"anexo_invalido", "添付は4件まで。各8 MB、合計12 MB以内です。"},
    {"tipo_anexo_invalido", "報告に添付できるのは写真と動画のみです。"},
    {"revisar", "添付する前に確認してください。隠したい情報をドラッグして覆えます。"},
    {"anexar_print", "この画像を添付"},
    {"cancelar", "キャンセル"},
    {"limpar", "覆いを取り消す"},
    {"revisar_teclado", "キーボードでは画像の上で、Enterで覆いを置き、矢印キーで動かし、Shiftと矢印キーで大きさを変え、Page UpとPage Downで覆いを切り替え、Deleteで選んだ覆いを外します。"},
    {"cobertura_escolhida", "覆い {n}/{total}: 左から{x}%、上から{y}%、幅{l}%、高さ{a}%。"},
    {"cobertura_removida", "覆いを外しました。残り{total}件。"},
    {"tela", "画面キャプチャ"},
    {"foto", "写真ライブラリ"},
    {"camera", "カメラ"},
    {"camera_video", "動画を撮影"},
    {"video_invalido", "動画は60秒以内です。短い動画を選択してください。"},
    {"video", "動画"},
    {"arquivo", "ファイルを選択"},
};
struct Tabela {
  std::string_view idioma;
  const Entrada* inicio;
  const Entrada* fim;
};

const std::array<Tabela, 3> kTabelas{{
    {"pt", std::begin(kPt), std::end(kPt)},
    {"en", std::begin(kEn), std::end(kEn)},
    {"ja", std::begin(kJa), std::end(kJa)},
}};

const Tabela* tabelaDe(std::string_view idioma) {
  for (const auto& t : kTabelas)
    if (t.idioma == idioma) return &t;
  return nullptr;
}

std::optional<std::string_view> procurar(const Tabela& t, std::string_view chave) {
  for (const Entrada* e = t.inicio; e != t.fim; ++e)
    if (e->chave == chave) return e->texto;
  return std::nullopt;
}

} // namespace

VexoTextos::VexoTextos(std::string idioma, Substituicao substituicao)
    : idioma_(std::move(idioma)), substituicao_(std::move(substituicao)) {}

std::optional<std::string_view> VexoTextos::embutido(std::string_view idioma, std::string_view chave) {
  const Tabela* t = tabelaDe(idioma);
  return t ? procurar(*t, chave) : std::nullopt;
}

std::vector<std::string_view> VexoTextos::chaves() {
  std::vector<std::string_view> r;
  for (const Entrada& e : kPt) r.push_back(e.chave);
  return r;
}

std::string VexoTextos::t(std::string_view chave) const {
  if (substituicao_)
    if (auto s = substituicao_(chave)) return *s;
  std::string_view base = idioma_;
  if (auto corte = base.find_first_of("-_"); corte != std::string_view::npos) base = base.substr(0, corte);
  const Tabela* t = tabelaDe(base);
  if (!t) t = tabelaDe("en");
  if (auto s = procurar(*t, chave)) return std::string(*s);
  if (auto s = procurar(*tabelaDe("pt"), chave)) return std::string(*s);
  return std::string(chave);
}

} // namespace zerezi
