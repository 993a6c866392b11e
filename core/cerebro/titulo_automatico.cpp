#include "core/cerebro/titulo_automatico.hpp"

#include <glib.h>

#include "base/texto.hpp"
#include "core/cerebro/pedido_ao_modelo.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kTranscricaoDosTopicos = 9000;
constexpr std::size_t kTextosDoTitulo = 1200;
constexpr std::size_t kTituloMaximo = 60;

const char* const kSistemaDoTitulo =
    "Você dá títulos a conversas. Responda só com o título, em até 6 palavras, no idioma da conversa, "
    "sem aspas, sem pontuação final e sem explicações.";
const char* const kSistemaDosTopicos =
    "Você resume conversas em tópicos. Responda só com até 6 linhas, cada uma começando com \"• \", "
    "curtas, no idioma da conversa, com os assuntos e decisões principais.";

std::vector<std::string> linhasDe(const std::string& texto) {
  std::vector<std::string> r;
  std::string atual;
  for (char c : texto) {
    if (c == '\n' || c == '\r') {
      r.push_back(atual);
      atual.clear();
    } else {
      atual += c;
    }
  }
  r.push_back(atual);
  return r;
}

bool comecaCom(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Leading list marks and emphasis a model puts before a line.
std::string semMarcasIniciais(std::string s) {
  for (;;) {
    s = base::aparar(s);
    if (comecaCom(s, "•")) {
      s.erase(0, std::string_view("•").size());
    } else if (!s.empty() && (s[0] == '-' || s[0] == '*' || s[0] == '#' || s[0] == '>')) {
      s.erase(0, 1);
    } else {
      return s;
    }
  }
}

} // namespace

std::string TituloAutomatico::limparTitulo(const std::string& bruto) {
  std::string linha;
  for (const auto& l : linhasDe(bruto)) {
    if (!base::aparar(l).empty()) {
      linha = l;
      break;
    }
  }
  // Quotes and emphasis anywhere in it.
  std::string limpo;
  for (std::size_t i = 0; i < linha.size();) {
    bool pulou = false;
    for (std::string_view q : {"\"", "'", "`", "*", "“", "”", "«", "»"}) {
      if (linha.compare(i, q.size(), q) == 0) {
        i += q.size();
        pulou = true;
        break;
      }
    }
    if (!pulou) limpo += linha[i++];
  }
  limpo = semMarcasIniciais(limpo);
  for (std::string_view rotulo : {"título:", "titulo:", "title:"}) {
    if (base::minusculas(limpo.substr(0, rotulo.size())) == rotulo) limpo = base::aparar(limpo.substr(rotulo.size()));
  }
  // At most six words, single spaces, no final stop.
  std::vector<std::string> palavras;
  std::string palavra;
  for (char c : limpo + " ") {
    if (c == ' ' || c == '\t') {
      if (!palavra.empty()) palavras.push_back(std::move(palavra));
      palavra.clear();
    } else {
      palavra += c;
    }
  }
  std::string titulo;
  for (std::size_t i = 0; i < palavras.size() && i < 6; ++i) titulo += (i ? " " : "") + palavras[i];
  while (!titulo.empty() && (titulo.back() == '.' || titulo.back() == ':' || titulo.back() == ';')) titulo.pop_back();
  return base::aparar(base::cortarUtf16(titulo, kTituloMaximo));
}

std::string TituloAutomatico::limparTopicos(const std::string& bruto) {
  std::string r;
  int n = 0;
  for (const auto& l : linhasDe(bruto)) {
    const std::string item = semMarcasIniciais(l);
    if (item.empty() || n >= 6) continue;
    if (n++) r += "\n";
    r += "• " + item;
  }
  return r;
}

std::string TituloAutomatico::transcricao(const std::vector<Message>& mensagens, std::size_t maximo) {
  std::vector<std::string> linhas;
  std::size_t total = 0;
  for (auto it = mensagens.rbegin(); it != mensagens.rend() && total < maximo; ++it) {
    const std::string texto = it->text();
    if (texto.empty()) continue;
    std::string linha = std::string(it->role == "assistant" ? "Assistente: " : "Pessoa: ") + texto;
    const std::size_t n = base::comprimentoUtf16(linha);
    if (total + n > maximo) {
      // The oldest line kept loses its start.
      std::string fim = linha;
      const std::size_t sobra = maximo - total;
      const std::size_t corte = n - sobra;
      fim = linha.substr(base::cortarUtf16(linha, corte).size());
      linha = fim;
    }
    total += base::comprimentoUtf16(linha);
    linhas.push_back(std::move(linha));
  }
  std::string r;
  for (auto it = linhas.rbegin(); it != linhas.rend(); ++it) {
    if (!r.empty()) r += "\n";
    r += *it;
  }
  return r;
}

base::Tarefa<std::string> TituloAutomatico::emTopicos(std::string chave, std::vector<Message> mensagens,
                                                      std::string modelo, ProviderProfile perfil) {
  const std::string texto = transcricao(mensagens, kTranscricaoDosTopicos);
  if (base::comprimentoUtf16(base::aparar(texto)) < 40) co_return std::string();
  auto pedido = pedirAoModelo(std::move(chave), std::move(perfil), std::move(modelo), kSistemaDosTopicos,
                              "Conversa:\n" + texto);
  const std::string bruto = co_await std::move(pedido);
  co_return limparTopicos(bruto);
}

base::Tarefa<std::string> TituloAutomatico::titularConversa(std::string chave, std::string modelo, std::string pergunta,
                                                            ProviderProfile perfil, std::string resposta) {
  pergunta = base::aparar(pergunta);
  resposta = base::aparar(resposta);
  if (base::comprimentoUtf16(pergunta) + base::comprimentoUtf16(resposta) < 12) co_return std::string();
  // The question keeps at least half of the room.
  const std::size_t metade = kTextosDoTitulo / 2;
  const std::size_t nPergunta = std::min(base::comprimentoUtf16(pergunta),
                                         std::max(metade, kTextosDoTitulo - base::comprimentoUtf16(resposta)));
  pergunta = base::cortarUtf16(pergunta, nPergunta);
  resposta = base::cortarUtf16(resposta, kTextosDoTitulo - base::comprimentoUtf16(pergunta));
  std::string bruto;
  try {
    auto pedido = pedirAoModelo(std::move(chave), std::move(perfil), std::move(modelo), kSistemaDoTitulo,
                                "Pergunta:\n" + pergunta + "\n\nResposta:\n" + resposta);
    bruto = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[titulo] pedido falhou: %s", e.what());
    co_return std::string();
  }
  co_return limparTitulo(bruto);
}

} // namespace zerezi
