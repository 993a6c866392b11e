#include "core/cerebro/titulo_automatico.hpp"

#include <glib.h>

#include "base/texto.hpp"
#include "core/cerebro/cerebro.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kMaterialMinimo = 12;
constexpr std::size_t kMaterialDoTitulo = 1200;
constexpr std::size_t kTituloMaximo = 60;
constexpr std::size_t kPorMensagem = 900;
constexpr std::size_t kTopicosMinimo = 40;
constexpr std::size_t kTranscricaoDosTopicos = 9000;

bool espaco(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

template <typename Aceita>
std::string semInicio(const std::string& s, Aceita aceita) {
  const char* p = s.c_str();
  const char* fim = p + s.size();
  while (p < fim) {
    const char* prox = g_utf8_find_next_char(p, fim);
    if (!prox) prox = fim;
    if (!aceita(g_utf8_get_char_validated(p, prox - p))) break;
    p = prox;
  }
  return std::string(p, fim);
}

template <typename Aceita>
std::string semFim(const std::string& s, Aceita aceita) {
  const char* inicio = s.c_str();
  const char* p = inicio + s.size();
  while (p > inicio) {
    const char* ant = g_utf8_find_prev_char(inicio, p);
    if (!ant) ant = inicio;
    if (!aceita(g_utf8_get_char_validated(ant, p - ant))) break;
    p = ant;
  }
  return std::string(inicio, p);
}

bool aspaOuMarca(char32_t c) {
  return c == '"' || c == U'\u201C' || c == U'\u201D' || c == '\'' || c == '`' || c == '*' || espaco(c);
}

// The last `maximo` UTF-16 units of a text.
std::string ultimosUtf16(const std::string& texto, std::size_t maximo) {
  const std::size_t n = base::comprimentoUtf16(texto);
  if (n <= maximo) return texto;
  return texto.substr(base::cortarUtf16(texto, n - maximo).size());
}

} // namespace

const char* const TituloAutomatico::kSistemaDoTitulo =
    "Você nomeia conversas. Responda SOMENTE com o título, sem aspas, sem ponto final, sem prefixo. No máximo 6 "
    "palavras, no idioma da conversa. O título diz o assunto, não é um resumo.";

const char* const TituloAutomatico::kSistemaDosTopicos =
    "Resuma a conversa em topicos curtos, um por linha, comecando com \"• \". No maximo 6 topicos. Diga o que foi "
    "TRATADO e o que ficou DECIDIDO, nao repita a conversa. Responda no idioma da conversa, sem titulo e sem "
    "comentario seu.";

std::string TituloAutomatico::_limparTitulo(const std::string& resposta) {
  std::string linha = base::aparar(resposta);
  if (const auto fim = linha.find_first_of("\r\n"); fim != std::string::npos) linha.resize(fim);
  linha = base::aparar(linha);
  linha = semInicio(linha, [](char32_t c) { return aspaOuMarca(c) || c == '-'; });
  linha = semFim(linha, [](char32_t c) { return aspaOuMarca(c) || c == '.'; });

  static GRegex* const kRotulo =
      g_regex_new("^(t[íi]tulo|title)\\s*[:\\-]\\s*", G_REGEX_CASELESS, static_cast<GRegexMatchFlags>(0), nullptr);
  GMatchInfo* achado = nullptr;
  if (g_regex_match(kRotulo, linha.c_str(), static_cast<GRegexMatchFlags>(0), &achado)) {
    gint inicio = 0;
    gint fim = 0;
    g_match_info_fetch_pos(achado, 0, &inicio, &fim);
    linha.erase(0, static_cast<std::size_t>(fim));
  }
  g_match_info_free(achado);

  if (base::comprimentoUtf16(linha) <= kTituloMaximo) return linha;
  return semFim(base::cortarUtf16(linha, kTituloMaximo), espaco) + "...";
}

std::string TituloAutomatico::transcricaoDosTopicos(const std::vector<Message>& mensagens) {
  std::string r;
  for (const auto& m : mensagens) {
    const std::string texto = m.text();
    if (texto.empty()) continue;
    r += std::string(m.role == "user" ? "Pessoa" : "IA") + ": " + base::cortarUtf16(texto, kPorMensagem) + "\n";
  }
  return r;
}

base::Tarefa<std::string> TituloAutomatico::emTopicos(std::string chave, std::vector<Message> mensagens,
                                                      std::string modelo, ProviderProfile perfil) {
  std::string texto = base::aparar(transcricaoDosTopicos(mensagens));
  if (base::comprimentoUtf16(texto) < kTopicosMinimo) co_return std::string();
  // The most recent turns are the ones that stay.
  texto = ultimosUtf16(texto, kTranscricaoDosTopicos);
  auto pedido = Cerebro::_perguntar(std::move(chave), std::move(texto), kSistemaDosTopicos, std::move(modelo),
                                    std::move(perfil));
  co_return co_await std::move(pedido);
}

base::Tarefa<std::string> TituloAutomatico::titularConversa(std::string chave, std::string modelo, std::string pergunta,
                                                            ProviderProfile perfil, std::string resposta) {
  std::string material = base::aparar(pergunta) + "\n\n" + base::aparar(resposta);
  if (base::comprimentoUtf16(base::aparar(material)) < kMaterialMinimo) co_return std::string();
  material = base::cortarUtf16(material, kMaterialDoTitulo);
  std::string bruto;
  try {
    auto pedido = Cerebro::_perguntar(std::move(chave), std::move(material), kSistemaDoTitulo, std::move(modelo),
                                      std::move(perfil));
    bruto = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[titulo] pedido falhou: %s", e.what());
    co_return std::string();
  }
  co_return _limparTitulo(bruto);
}

} // namespace zerezi
