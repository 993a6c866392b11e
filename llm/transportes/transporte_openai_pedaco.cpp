// The usual chunk of an OpenAI-compatible stream (text or tool-call fragments
// in `choices`, nothing else the reader looks at) read straight from its
// text, without building a JSON tree. Anything else, or anything this
// reader is unsure of, is left to the full parse, which then reads the line
// as before.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/texto.hpp"
#include "llm/transportes/transporte_openai_privado.hpp"

namespace zerezi::transporte {

namespace {

constexpr int kPedacoProfundidadeMaxima = 32;
// Beyond this many digits an integer may not fit; the full parse decides.
constexpr std::size_t kPedacoDigitosMaximos = 18;

// A cursor over one JSON text. Every reader returns false when the text is
// not what it expects; the caller then gives up on the whole line.
class CursorDoPedaco {
public:
  explicit CursorDoPedaco(std::string_view t) : t_(t) {}

  void espacos() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  bool fim() {
    espacos();
    return i_ == t_.size();
  }
  // Consumes `c` after white space.
  bool ler(char c) {
    espacos();
    if (i_ >= t_.size() || t_[i_] != c) return false;
    ++i_;
    return true;
  }
  char proximo() {
    espacos();
    return i_ < t_.size() ? t_[i_] : '\0';
  }
  bool literal(std::string_view palavra) {
    espacos();
    if (t_.substr(i_, palavra.size()) != palavra) return false;
    i_ += palavra.size();
    return true;
  }
  bool nulo() { return proximo() == 'n' && literal("null"); }

  // A string into `saida` (appended); \u escapes and control bytes refuse.
  bool texto(std::string& saida) {
    if (!ler('"')) return false;
    for (;;) {
      std::size_t j = i_;
      while (j < t_.size() && t_[j] != '"' && t_[j] != '\\' && static_cast<unsigned char>(t_[j]) >= 0x20) ++j;
      saida.append(t_.substr(i_, j - i_));
      i_ = j;
      if (i_ >= t_.size() || static_cast<unsigned char>(t_[i_]) < 0x20) return false;
      if (t_[i_++] == '"') return true;
      if (i_ >= t_.size()) return false;
      switch (t_[i_++]) {
      case '"': saida += '"'; break;
      case '\\': saida += '\\'; break;
      case '/': saida += '/'; break;
      case 'b': saida += '\b'; break;
      case 'f': saida += '\f'; break;
      case 'n': saida += '\n'; break;
      case 'r': saida += '\r'; break;
      case 't': saida += '\t'; break;
      default: return false;
      }
    }
  }
  // A key: a view into the text when it has no escape, else decoded into `aux`.
  bool chave(std::string_view& saida, std::string& aux) {
    espacos();
    if (i_ >= t_.size() || t_[i_] != '"') return false;
    std::size_t j = i_ + 1;
    while (j < t_.size() && t_[j] != '"' && t_[j] != '\\' && static_cast<unsigned char>(t_[j]) >= 0x20) ++j;
    if (j < t_.size() && t_[j] == '"') {
      saida = t_.substr(i_ + 1, j - i_ - 1);
      i_ = j + 1;
    } else {
      aux.clear();
      if (!texto(aux)) return false;
      saida = aux;
    }
    return ler(':');
  }
  // A plain integer, short enough to fit.
  bool inteiro(std::int64_t& saida) {
    espacos();
    const bool negativo = i_ < t_.size() && t_[i_] == '-';
    std::size_t j = i_ + (negativo ? 1 : 0);
    const std::size_t inicio = j;
    while (j < t_.size() && t_[j] >= '0' && t_[j] <= '9') ++j;
    const std::size_t n = j - inicio;
    if (n == 0 || n > kPedacoDigitosMaximos || (n > 1 && t_[inicio] == '0')) return false;
    if (j < t_.size() && (t_[j] == '.' || t_[j] == 'e' || t_[j] == 'E')) return false;
    std::int64_t v = 0;
    for (std::size_t k = inicio; k < j; ++k) v = v * 10 + (t_[k] - '0');
    saida = negativo ? -v : v;
    i_ = j;
    return true;
  }
  // Any value, checked and skipped.
  bool pular(int profundidade = 0) {
    if (profundidade > kPedacoProfundidadeMaxima) return false;
    switch (proximo()) {
    case '"': {
      descarte_.clear();
      return texto(descarte_);
    }
    case 't': return literal("true");
    case 'f': return literal("false");
    case 'n': return literal("null");
    case '{': {
      ++i_;
      if (ler('}')) return true;
      do {
        std::string_view k;
        if (!chave(k, descarte_) || !pular(profundidade + 1)) return false;
      } while (ler(','));
      return ler('}');
    }
    case '[': {
      ++i_;
      if (ler(']')) return true;
      do {
        if (!pular(profundidade + 1)) return false;
      } while (ler(','));
      return ler(']');
    }
    default: {
      std::int64_t v;
      return inteiro(v);
    }
    }
  }
  // An object's members, one call of `membro(key)` each, with the cursor on
  // the value; `membro` reads or skips it.
  template <typename F>
  bool objeto(F&& membro) {
    if (!ler('{')) return false;
    if (ler('}')) return true;
    std::string aux;
    do {
      std::string_view k;
      if (!chave(k, aux) || !membro(k)) return false;
    } while (ler(','));
    return ler('}');
  }
  template <typename F>
  bool lista(F&& elemento) {
    if (!ler('[')) return false;
    if (ler(']')) return true;
    do {
      if (!elemento()) return false;
    } while (ler(','));
    return ler(']');
  }
  // A string or null (left as it was); anything else refuses.
  bool textoOuNulo(std::optional<std::string>& saida) {
    if (nulo()) return true;
    saida.emplace();
    return texto(*saida);
  }
  bool inteiroOuNulo(std::optional<std::int64_t>& saida) {
    if (nulo()) return true;
    std::int64_t v;
    if (!inteiro(v)) return false;
    saida = v;
    return true;
  }

private:
  std::string_view t_;
  std::size_t i_ = 0;
  std::string descarte_;
};


// Marks a key seen once; a repeated one is left to the full parse, which
// keeps the last value.
bool primeiraVezNoPedaco(bool& visto) {
  if (visto) return false;
  visto = true;
  return true;
}

bool lerChamadaDoPedaco(CursorDoPedaco& c, ChamadaDoPedaco& ch) {
  bool vIndice = false, vId = false, vFuncao = false;
  return c.objeto([&](std::string_view k) {
    if (k == "index") return primeiraVezNoPedaco(vIndice) && c.inteiroOuNulo(ch.indice);
    if (k == "id") return primeiraVezNoPedaco(vId) && c.textoOuNulo(ch.id);
    if (k == "function") {
      if (!primeiraVezNoPedaco(vFuncao)) return false;
      if (c.nulo()) return true;
      bool vNome = false, vArgumentos = false;
      return c.objeto([&](std::string_view kf) {
        if (kf == "name") return primeiraVezNoPedaco(vNome) && c.textoOuNulo(ch.nome);
        if (kf == "arguments") return primeiraVezNoPedaco(vArgumentos) && c.textoOuNulo(ch.argumentos);
        return c.pular();
      });
    }
    return c.pular();
  });
}

bool lerDeltaDoPedaco(CursorDoPedaco& c, EscolhaDoPedaco& e) {
  if (c.nulo()) return true;
  bool vConteudo = false, vChamadas = false;
  return c.objeto([&](std::string_view k) {
    if (k == "content") return primeiraVezNoPedaco(vConteudo) && c.textoOuNulo(e.conteudo);
    if (k == "tool_calls") {
      if (!primeiraVezNoPedaco(vChamadas)) return false;
      if (c.nulo()) return true;
      return c.lista([&] { return lerChamadaDoPedaco(c, e.chamadas.emplace_back()); });
    }
    // Reasoning and generations take the full parse.
    if (k == "reasoning_content" || k == "reasoning" || k == "generation") return false;
    return c.pular();
  });
}

bool lerEscolhaDoPedaco(CursorDoPedaco& c, EscolhaDoPedaco& e) {
  bool vIndice = false, vDelta = false, vFim = false;
  return c.objeto([&](std::string_view k) {
    if (k == "index") return primeiraVezNoPedaco(vIndice) && c.inteiroOuNulo(e.indice);
    if (k == "delta") return primeiraVezNoPedaco(vDelta) && lerDeltaDoPedaco(c, e);
    if (k == "finish_reason") return primeiraVezNoPedaco(vFim) && c.textoOuNulo(e.fim);
    if (k == "generation") return false;
    return c.pular();
  });
}

} // namespace

bool LeitorDoFluxoOpenAi::pedacoComum(std::string_view dado, std::vector<LlmEvent>& eventos) {
  // Bytes the full parse would refuse or repair are its business.
  if (!base::utf8SemReparo(dado)) return false;
  CursorDoPedaco c(dado);
  // Kept from line to line, so that a line costs no list of its own.
  std::vector<EscolhaDoPedaco>& escolhas = escolhasDoPedaco_;
  escolhas.clear();
  bool vEscolhas = false;
  const bool lido = c.objeto([&](std::string_view k) {
    if (k == "choices") {
      if (!primeiraVezNoPedaco(vEscolhas)) return false;
      if (c.nulo()) return true;
      return c.lista([&] { return lerEscolhaDoPedaco(c, escolhas.emplace_back()); });
    }
    // What the full reader looks at besides the choices.
    if (k == "error" || k == "usage" || k == "generation" || k.starts_with("zerezi_")) return false;
    return c.pular();
  });
  if (!lido || !c.fim()) return false;

  for (auto& e : escolhas) {
    for (auto& ch : e.chamadas) {
      FragmentoDeChamada f;
      if (ch.id) f.id = std::move(*ch.id);
      if (ch.nome) f.nome = std::move(*ch.nome);
      if (ch.argumentos) f.argumentos = std::move(*ch.argumentos);
      pedacoDeChamada(ch.indice.value_or(0), f, eventos);
    }
    if (e.indice.value_or(0) != 0) continue;
    if (e.fim && !e.fim->empty()) motivoDoFim_ = std::move(*e.fim);
    if (e.conteudo && !e.conteudo->empty()) eventos.push_back(LlmEvent::delta(std::move(*e.conteudo)));
  }
  return true;
}

} // namespace zerezi::transporte
