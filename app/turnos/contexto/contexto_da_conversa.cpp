#include "app/estado/familias/contexto_da_conversa.hpp"

#include <glib.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/turnos/contexto/contexto_da_conversa_privado.hpp"
#include "base/texto.hpp"
#include "core/memoria_projeto/registro_de_acoes.hpp"
#include "core/mencoes/contexto_mencionado.hpp"
#include "core/oficial/turno/runtime_oficial.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kImagensRecentes = 4;
constexpr std::size_t kPdfsComoArquivo = 2;
constexpr std::int64_t kTetoDoPdf = 8388608;

std::string base64(const std::string& bytes) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(b);
  g_free(b);
  return r;
}

std::string textoDasPartes(const Message& m) {
  std::string r;
  bool primeiro = true;
  for (const auto& p : m.parts) {
    if (p.type() != "text") continue;
    if (!primeiro) r += '\n';
    primeiro = false;
    r += p.text().value_or("");
  }
  return base::aparar(r);
}

bool ehPdf(const ContentPart& p) { return p.mime() == std::optional<std::string>("application/pdf"); }

// The newest images of the person first, without repeats.
std::set<std::string> imagensRecentes(const std::vector<Message>& mensagens) {
  std::vector<std::string> ordem;
  for (auto m = mensagens.rbegin(); m != mensagens.rend() && ordem.size() < kImagensRecentes; ++m) {
    if (m->role != "user") continue;
    for (auto p = m->parts.rbegin(); p != m->parts.rend() && ordem.size() < kImagensRecentes; ++p) {
      if (p->type() != "image" || !p->path()) continue;
      if (std::find(ordem.begin(), ordem.end(), *p->path()) == ordem.end()) ordem.push_back(*p->path());
    }
  }
  return {ordem.begin(), ordem.end()};
}

std::vector<Message> historicoDe(const std::vector<Message>& mensagens) {
  std::vector<Message> h;
  for (const auto& m : mensagens) {
    if (m.role == "system" || m.role == "summary") continue;
    if (m.compacted || m.status == "failed" || m.status == "queued") continue;
    if (mensagemDeContextoInterno(m.text())) continue;
    h.push_back(m);
  }
  // The answer being produced now is not history yet.
  if (!h.empty() && h.back().role == "assistant" && h.back().status == "streaming") h.pop_back();
  return h;
}

std::string avisoDeImagensNaoVistas(int n) {
  if (n == 1)
    return "[a pessoa anexou 1 imagem, mas o modelo escolhido não enxerga imagens; diga isso se a pergunta "
           "depender dela]";
  return "[a pessoa anexou " + std::to_string(n) +
         " imagens, mas o modelo escolhido não enxerga imagens; diga isso se a pergunta depender delas]";
}

std::string avisoDeDocumentoIlegivel(const std::string& nome, const std::string& motivo) {
  return std::string("[") + t("Documento anexado") + ": " + nome + " — " +
         t("o aplicativo não conseguiu ler este arquivo") + " (" + motivo + "). " +
         t("Diga isso a quem perguntou em vez de adivinhar o conteúdo.") + "]";
}

std::string avisoDeImagemForaDasPastas(int posicao) {
  return std::string("[") + t("Anexo deixado de fora") + ": " + t("imagem") + " " + std::to_string(posicao) + " — " +
         t("o arquivo está fora das pastas do aplicativo") + "]";
}

} // namespace

// The flags decided once for the whole turn.
struct DecisoesDoContexto {
  bool imagensComoImagens = false;
  bool imagensPorOcr = false;
  bool marcasDeAnexo = false;
  bool pdfNativo = false;
  std::set<std::string> pdfsComoArquivo;
  std::set<std::string> imagensRecentes;
  std::set<std::string> levamRegistro;
};

ContextoDaConversa::ContextoDaConversa() = default;
ContextoDaConversa::~ContextoDaConversa() = default;

base::Tarefa<std::vector<OutMessage>> ContextoDaConversa::_buildContext(ProviderProfile perfil, Conversation conversa,
                                                                        std::vector<Message> mensagens,
                                                                        OpcoesDoContexto opcoes) {
  auto& s = app();
  const bool runtimeSemImagens = perfil.usaContaOficial() && !runtimeOficialRecebeImagem(perfil.runtimeId);
  const std::string modelo = base::aparar(conversa.model).empty() ? perfil.model : conversa.model;
  const auto historico = historicoDe(mensagens);

  DecisoesDoContexto d;
  d.imagensComoImagens =
      perfil.supportsVision && modelosDaConversa(s).capacidadeDoModeloEm(&conversa, "visao") && !runtimeSemImagens;
  d.imagensPorOcr = perfil.usaContaOficial() && !d.imagensComoImagens && _extratorDisponivel();
  d.marcasDeAnexo = perfil.presetId != std::optional<std::string>("zerezi") && !perfil.ziVidu &&
                    (!perfil.usaContaOficial() || runtimeOficialRecebeMcp(perfil.runtimeId)) &&
                    _mcpDaCasaNaConversa(conversa) && _extratorDisponivel();
  d.pdfNativo = perfil.kind == ProviderKind::anthropic && AnthropicTransport::aceitaDocumento(modelo);
  if (!d.pdfNativo) {
    const bool zu =
        !opcoes.modoPlano && conversa.zu && sincronizacaoDaConta(s).conta && sincronizacaoDaConta(s).conta->zuMode;
    if (pdfViajaComoArquivo({.ziVidu = perfil.ziVidu, .zu = zu}, modelo)) d.pdfsComoArquivo = pdfsQueViajamComoArquivo(historico);
  }
  d.imagensRecentes = imagensRecentes(mensagens);
  d.levamRegistro = respostasQueLevamRegistro(historico);

  std::vector<OutMessage> saida;
  const Message* resumo = nullptr;
  for (const auto& m : mensagens)
    if (m.role == "summary") resumo = &m;
  if (resumo && !resumo->text().empty()) {
    saida.emplace_back("user", "Resumo do que já foi conversado antes (não responda a isto, só use como contexto):\n" +
                                   resumo->text());
    saida.emplace_back("assistant", "Certo, tenho o contexto anterior.");
  }
  for (const auto& m : historico) {
    auto montar = _mensagemDoHistorico(m, conversa.id(), d);
    OutMessage saidaDaMensagem = co_await std::move(montar);
    if (saidaDaMensagem.content.empty() && saidaDaMensagem.images.empty() && saidaDaMensagem.documentos.empty())
      continue;
    saida.push_back(std::move(saidaDaMensagem));
  }
  co_return saida;
}

base::Tarefa<OutMessage> ContextoDaConversa::_mensagemDoHistorico(const Message& m, std::string conversaId,
                                                                  const DecisoesDoContexto& d) {
  const bool daPessoa = m.role == "user";
  OutMessage r;
  r.role = m.role == "assistant" ? "assistant" : "user";
  std::vector<std::string> blocos;

  std::vector<std::optional<std::string>> mencoes;
  for (const auto& p : m.parts) {
    if (p.type() != "mencao") continue;
    mencoes.push_back(p.text());
    if (daPessoa)
      r.mencoesPublicas.push_back(nlohmann::ordered_json{{"type", "mencao"}, {"text", p.text().value_or("")}});
  }
  if (daPessoa && !mencoes.empty()) r.textoPublico = textoDasPartes(m);

  // Images that are not here to be read are left out with a note, once per image.
  std::vector<const ContentPart*> imagens;
  std::vector<bool> foraDasPastas;
  for (const auto& p : m.parts) {
    if (p.type() != "image") continue;
    imagens.push_back(&p);
    foraDasPastas.push_back(p.path() && _acessoAoArquivo(*p.path(), conversaId) == AcessoAoArquivo::foraDasPastas);
  }

  if (d.imagensComoImagens) {
    for (std::size_t i = 0; i < imagens.size(); ++i) {
      if (!imagens[i]->path() || foraDasPastas[i]) continue;
      auto leitura = _lerArquivo(*imagens[i]->path(), conversaId);
      auto bytes = co_await std::move(leitura);
      if (bytes) r.images.push_back({base64(*bytes), imagens[i]->mime().value_or("image/jpeg")});
    }
  }

  if (daPessoa && !mencoes.empty()) {
    if (auto bloco = ContextoMencionado::lerContexto(mencoes); !bloco.empty()) blocos.push_back(std::move(bloco));
  }

  if (!d.imagensComoImagens && !imagens.empty()) {
    int naoVistas = 0;
    for (std::size_t i = 0; i < imagens.size(); ++i) {
      const auto& p = *imagens[i];
      const bool recente = p.path() && d.imagensRecentes.contains(*p.path());
      if (daPessoa && recente && d.imagensPorOcr && !foraDasPastas[i]) {
        auto ocr = _textoDaImagemPorOcr(p, conversaId);
        if (auto texto = co_await std::move(ocr)) {
          blocos.push_back(textoDaImagemPorOcr(static_cast<int>(i) + 1, *texto));
          continue;
        }
      }
      ++naoVistas;
    }
    if (naoVistas > 0) blocos.push_back(avisoDeImagensNaoVistas(naoVistas));
  }

  if (d.marcasDeAnexo && daPessoa) {
    for (std::size_t i = 0; i < imagens.size(); ++i) {
      const auto& p = *imagens[i];
      if (!p.path() || !d.imagensRecentes.contains(*p.path()) || foraDasPastas[i]) continue;
      auto marca = _marcaDeAnexoDaImagem(p, conversaId);
      if (auto texto = co_await std::move(marca)) blocos.push_back(std::move(*texto));
    }
  }

  for (std::size_t i = 0; i < imagens.size(); ++i)
    if (foraDasPastas[i]) blocos.push_back(avisoDeImagemForaDasPastas(static_cast<int>(i) + 1));

  for (const auto& p : m.parts) {
    if (p.type() != "doc") continue;
    const std::string nome = p.nome().value_or("documento");
    if (p.path() && _acessoAoArquivo(*p.path(), conversaId) == AcessoAoArquivo::foraDasPastas) {
      blocos.push_back(avisoDeDocumentoIlegivel(nome, t("o arquivo está fora das pastas do aplicativo")));
      continue;
    }
    if (d.pdfNativo && ehPdf(p) && p.path()) {
      auto leitura = _lerArquivo(*p.path(), conversaId);
      if (auto bytes = co_await std::move(leitura)) {
        r.documentos.push_back({base64(*bytes), "application/pdf", nome});
        continue;
      }
    } else if (!d.pdfNativo && p.path() && d.pdfsComoArquivo.contains(*p.path())) {
      auto leitura = _lerArquivo(*p.path(), conversaId);
      if (auto bytes = co_await std::move(leitura)) {
        std::string b = base64(*bytes);
        if (static_cast<std::int64_t>(b.size() * 3 / 4) <= kTetoDoPdf)
          r.documentos.push_back({std::move(b), "application/pdf", nome});
      }
    }
    std::optional<std::string> texto;
    if (p.lido()) {
      auto leitura = _textoDoDocumento(p, conversaId);
      texto = co_await std::move(leitura);
    }
    if (texto && !base::aparar(*texto).empty()) {
      blocos.push_back(Documentos::paraOModelo(nome, *texto));
    } else {
      blocos.push_back(avisoDeDocumentoIlegivel(nome, p.motivo() ? *p.motivo() : t("formato não suportado")));
    }
  }

  std::string principal;
  if (m.role == "assistant") {
    principal = base::aparar(textoPublicoDoModelo(textoDasPartes(m)));
  } else {
    std::string autor;
    if (daPessoa) {
      if (auto a = m.autor()) {
        if (auto nome = base::aparar(a->nome()); !nome.empty()) autor = "[" + nome + "] ";
      }
    }
    principal = autor + textoDasPartes(m);
  }
  if (d.levamRegistro.contains(m.id())) blocos.push_back(registroDeAcoes(m.acoes));

  std::string texto = principal;
  for (auto& b : blocos) {
    if (b.empty()) continue;
    if (!texto.empty()) texto += "\n\n";
    texto += b;
  }
  r.content = std::move(texto);
  co_return r;
}

std::string textoDaImagemPorOcr(int posicao, const std::string& texto) {
  const std::string p = std::to_string(posicao);
  const std::string aparado = base::aparar(texto);
  if (aparado.empty())
    return "[imagem " + p +
           " anexada pela pessoa: o modelo não a vê; o Zerezi leu a imagem por OCR e não achou texto escrito nela. "
           "Diga isso se a pergunta depender dela]";
  return "[imagem " + p +
         " anexada pela pessoa: o modelo não a vê, então o Zerezi leu a imagem por OCR. Diga à pessoa que leu a "
         "imagem por OCR. Texto escrito na imagem:\n" +
         aparado + "\n— fim do texto da imagem " + p + "]";
}

bool pdfViajaComoArquivo(RotaDoTurno rota, const std::string& modelo) {
  if (!rota.ziVidu) return false;
  if (rota.zu) return true;
  return base::minusculasAscii(base::aparar(modelo)) == "brenlo";
}

std::set<std::string> pdfsQueViajamComoArquivo(const std::vector<Message>& mensagens) {
  std::set<std::string> r;
  for (auto m = mensagens.rbegin(); m != mensagens.rend(); ++m) {
    if (m->role != "user") continue;
    for (auto p = m->parts.rbegin(); p != m->parts.rend(); ++p) {
      if (p->type() != "doc" || !ehPdf(*p) || !p->path() || p->tamanho().value_or(0) > kTetoDoPdf) continue;
      r.insert(*p->path());
      if (r.size() >= kPdfsComoArquivo) return r;
    }
  }
  return r;
}

std::vector<ContentPart> combinarTextoEMidias(const std::string& texto, const std::vector<ContentPart>& partes) {
  std::vector<ContentPart> r;
  if (!texto.empty()) r.push_back(ContentPart::text(texto));
  for (const auto& p : partes)
    if (p.type() != "text") r.push_back(p);
  return r;
}

} // namespace zerezi
