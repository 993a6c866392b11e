// What the end of a stream keeps of the tools and media the session
// collected: announced tools as actions, generated images as parts of the
// message, and each image bound to the action that made it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <glib.h>

#include "app/chat/midias/guardar_imagem_gerada.hpp"
#include "app/chat/midias/imagem_remota.hpp"
#include "app/estado/familias/ferramentas_do_turno.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/executor/midia_da_acao.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

constexpr std::uintmax_t kMaximoDaPrevia = 26214400;

// The stored image's bytes, none when it is missing, too large or unreadable.
std::optional<std::vector<std::uint8_t>> lerImagemDaPrevia(const std::string& caminho) {
  std::error_code erro;
  const auto tamanho = std::filesystem::file_size(caminho, erro);
  if (erro || tamanho > kMaximoDaPrevia) return std::nullopt;
  std::ifstream arquivo(caminho, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  if (!arquivo.good() && !arquivo.eof()) return std::nullopt;
  return bytes;
}

std::string identidade(const std::string& ferramenta, const std::string& rotulo) {
  return ferramenta + '\0' + rotulo;
}

} // namespace

void preservarFerramentasAnunciadas(Message& mensagem, const std::vector<FerramentaIntercalada>& anunciadas,
                                    bool ok) {
  std::set<std::string> vistas;
  for (const auto& a : mensagem.acoes) vistas.insert(identidade(a.ferramenta(), a.rotulo()));
  std::vector<AcaoDaIa> novas;
  for (const auto& f : anunciadas) {
    std::string t = base::aparar(f.ferramenta);
    std::string r = base::aparar(f.rotulo);
    if (t.empty() && r.empty()) continue;
    if (t.empty()) t = r;
    if (r.empty()) r = t;
    if (!vistas.insert(identidade(t, r)).second) continue;
    AcaoDaIa::Campos c;
    c.ferramenta = t;
    c.rotulo = r;
    c.ok = ok;
    if (!ok) c.detalhe = "A ferramenta foi iniciada, mas o resultado não chegou ao aplicativo.";
    c.aposTexto = f.aposTexto;
    novas.emplace_back(std::move(c));
  }
  if (novas.empty()) return;
  std::vector<AcaoDaIa> todas = mensagem.acoes;
  todas.insert(todas.end(), std::make_move_iterator(novas.begin()), std::make_move_iterator(novas.end()));
  mensagem.acoes = std::move(todas);
}

base::Tarefa<void> FerramentasDoTurno::_anexarImagensGeradas(SessaoDeConversa& sessao, Message& mensagem) {
  const std::vector<ImagemEncontrada> imagens = sessao.imagensEncontradas;
  if (imagens.empty()) co_return;
  const base::Cancelamento descartada = sessao.descartada;
  std::set<std::string> conhecidos;
  for (const auto& p : mensagem.parts) {
    if (p.type() == "image" && p.path()) conhecidos.insert(*p.path());
  }
  std::vector<std::string> anexadas;
  for (const auto& img : imagens) {
    if (img.sensivel) continue;
    if (midiaGeradaSensivel(mensagem.acoes, img.url)) continue;
    auto guardar = guardarImagemGerada(img.url);
    const auto salva = co_await std::move(guardar);
    if (descartada.cancelado()) co_return;
    if (!salva || !conhecidos.insert(salva->caminho).second) continue;
    ContentPart::Campos c;
    c.type = "image";
    c.path = salva->caminho;
    c.mime = salva->mime;
    c.sensitive = img.sensivel;
    c.storage = "local";
    c.fonte = img.url;
    mensagem.parts.emplace_back(std::move(c));
    anexadas.push_back(img.url);
  }
  if (anexadas.empty()) co_return;
  // The live message's text is rebuilt from the answer buffer: both lose the links.
  if (sessao.viva.get() == &mensagem) {
    sessao.resposta = imagem_compacta::textoSemAImagemAnexada(sessao.resposta, anexadas);
  }
  tirarMarkdownDaImagem(mensagem, anexadas);
  auto gravar = motorDeTurnos(app())._persistirMensagemAgora(sessao, mensagem);
  co_await std::move(gravar);
  if (descartada.cancelado()) co_return;
  motorDeTurnos(app())._schedulePaint(sessao);
}

void FerramentasDoTurno::tirarMarkdownDaImagem(Message& mensagem, const std::vector<std::string>& enderecos) {
  if (enderecos.empty()) return;
  for (auto& p : mensagem.parts) {
    if (p.type() != "text") continue;
    p = ContentPart::text(imagem_compacta::textoSemAImagemAnexada(p.text().value_or(""), enderecos));
  }
}

base::Tarefa<void> FerramentasDoTurno::_vincularMidiasGeradasAsAcoes(
    Message& mensagem, std::vector<ImagemEncontrada> imagens,
    std::map<std::string, std::pair<bool, std::string>> detalhes, base::Cancelamento descartada) {
  for (const auto& img : imagens) {
    const std::string& chave = img.url;
    const auto d = detalhes.find(chave);
    const bool tresD = d != detalhes.end() && d->second.first;
    const std::string origem = d != detalhes.end() ? d->second.second : std::string();
    const int i = etapaDaMidiaGerada(mensagem.acoes, chave, tresD ? "3d" : "imagem");
    if (i < 0 || static_cast<std::size_t>(i) >= mensagem.acoes.size()) continue;

    std::optional<ContentPart> parte;
    for (const auto& p : mensagem.parts) {
      if (p.type() == "image" && ((p.campos().fonte && *p.campos().fonte == chave) || (p.path() && *p.path() == chave))) {
        parte = p;
        break;
      }
    }
    bool sensivel = img.sensivel || (parte && parte->campos().sensitive);
    if (!sensivel) sensivel = midiaGeradaSensivel(mensagem.acoes, chave);

    const std::string fonte = parte && parte->path() ? *parte->path() : chave;
    const std::string mime = parte && parte->campos().mime ? *parte->campos().mime : "image/jpeg";
    const std::string nome = parte && parte->campos().nome ? *parte->campos().nome : std::string();
    MidiaDaAcao midia(fonte, mime, nome, {.origem = origem, .sensivel = sensivel});

    if (!sensivel && parte && parte->path()) {
      // Up to 25 MB: read on a worker, not on the loop that draws the answer.
      auto ler = [caminho = *parte->path()] { return lerImagemDaPrevia(caminho); };
      std::optional<std::vector<std::uint8_t>> bytes = co_await base::emTrabalhador(std::move(ler));
      if (descartada.cancelado()) co_return;
      if (bytes) {
        try {
          auto previa = guardarPreviaDaAcao(std::move(*bytes), mime,
                                            OpcoesDaPrevia{.fonte = fonte, .nome = nome, .origem = origem});
          if (auto feita = co_await std::move(previa)) midia = *feita;
        } catch (const std::exception& e) {
          g_debug("[midia] prévia da imagem gerada falhou: %s", e.what());
        }
      }
    }
    if (descartada.cancelado()) co_return;
    // The message may have changed while the preview was made.
    if (static_cast<std::size_t>(i) >= mensagem.acoes.size()) continue;
    AcaoDaIa::Campos c = mensagem.acoes[static_cast<std::size_t>(i)].campos();
    c.midias = mesclarMidiaGerada(c.midias, midia, chave);
    std::vector<AcaoDaIa> acoes = mensagem.acoes;
    acoes[static_cast<std::size_t>(i)] = AcaoDaIa(std::move(c));
    mensagem.acoes = std::move(acoes);
  }
}

} // namespace zerezi
