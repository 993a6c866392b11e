#include "base/regex.hpp"

#include <algorithm>
#include <utility>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace base {
namespace detalhe {

struct PadraoCompilado {
  pcre2_code* codigo = nullptr;
  std::size_t grupos = 0;
  // Sorted by name, as PCRE2's name table is.
  std::vector<std::pair<std::string, std::size_t>> nomes;

  // Only when the pattern has limits of its own.
  pcre2_match_context* contexto = nullptr;

  ~PadraoCompilado() {
    pcre2_match_context_free(contexto);
    pcre2_code_free(codigo);
  }

  const std::size_t* numeroDe(std::string_view nome) const {
    auto it = std::lower_bound(nomes.begin(), nomes.end(), nome,
                               [](const auto& par, std::string_view n) { return par.first < n; });
    return it != nomes.end() && it->first == nome ? &it->second : nullptr;
  }
};

} // namespace detalhe

namespace {

using detalhe::PadraoCompilado;

std::string mensagemDoPcre(int codigo) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(codigo, buffer, sizeof buffer);
  return n < 0 ? "PCRE2 error " + std::to_string(codigo) : std::string(reinterpret_cast<char*>(buffer), std::size_t(n));
}

struct SoltarContexto {
  void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};
struct SoltarDados {
  void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};
using DadosDeBusca = std::unique_ptr<pcre2_match_data, SoltarDados>;

// Per call, so that searches on a shared Regex never share state.
DadosDeBusca dadosPara(const PadraoCompilado& p) {
  DadosDeBusca d(pcre2_match_data_create_from_pattern(p.codigo, nullptr));
  if (!d) throw std::bad_alloc();
  return d;
}

// One search from `inicio`; false when nothing matches.
bool casar(const PadraoCompilado& p, std::string_view texto, std::size_t inicio, pcre2_match_data* dados) {
  auto sujeito = reinterpret_cast<PCRE2_SPTR>(texto.data() ? texto.data() : "");
  int rc = pcre2_match(p.codigo, sujeito, texto.size(), inicio, 0, dados, p.contexto);
  // The JIT's small fixed stack can run out where the interpreter, which
  // grows its frames on the heap, still succeeds.
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(p.codigo, sujeito, texto.size(), inicio, PCRE2_NO_JIT, dados, p.contexto);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) throw ErroDeRegex(mensagemDoPcre(rc), inicio);
  return true;
}

// Bytes of the character at i (1 for a stray byte).
std::size_t tamanhoDoCaractere(std::string_view texto, std::size_t i) {
  std::size_t n = 1;
  while (i + n < texto.size() && n < 4 && (static_cast<unsigned char>(texto[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Where the next search starts after a match, or npos past the end.
std::size_t depoisDe(std::string_view texto, const PCRE2_SIZE* ov) {
  if (ov[1] > ov[0]) return ov[1];
  if (ov[1] >= texto.size()) return std::string_view::npos;
  return ov[1] + tamanhoDoCaractere(texto, ov[1]);
}

// A piece of a parsed replacement template.
struct Peca {
  enum class Tipo { literal, grupo, tudo, antes, depois } tipo;
  std::string literal;
  std::size_t grupo = 0;
};

std::vector<Peca> lerSubstituicao(std::string_view s, const PadraoCompilado& p) {
  std::vector<Peca> pecas;
  auto literal = [&](std::string_view t) {
    if (pecas.empty() || pecas.back().tipo != Peca::Tipo::literal) pecas.push_back({Peca::Tipo::literal, {}, 0});
    pecas.back().literal.append(t);
  };
  auto digito = [](char c) { return c >= '0' && c <= '9'; };

  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '$' || i + 1 == s.size()) {
      literal(s.substr(i, 1));
      ++i;
      continue;
    }
    char c = s[i + 1];
    if (c == '$') {
      literal("$");
      i += 2;
    } else if (c == '&') {
      pecas.push_back({Peca::Tipo::tudo, {}, 0});
      i += 2;
    } else if (c == '`') {
      pecas.push_back({Peca::Tipo::antes, {}, 0});
      i += 2;
    } else if (c == '\'') {
      pecas.push_back({Peca::Tipo::depois, {}, 0});
      i += 2;
    } else if (digito(c)) {
      // Two digits when they name a group, else one, else it is literal text.
      std::size_t um = std::size_t(c - '0');
      if (i + 2 < s.size() && digito(s[i + 2])) {
        std::size_t dois = um * 10 + std::size_t(s[i + 2] - '0');
        if (dois >= 1 && dois <= p.grupos) {
          pecas.push_back({Peca::Tipo::grupo, {}, dois});
          i += 3;
          continue;
        }
      }
      if (um >= 1 && um <= p.grupos) {
        pecas.push_back({Peca::Tipo::grupo, {}, um});
      } else {
        literal(s.substr(i, 2));
      }
      i += 2;
    } else if (c == '<' && !p.nomes.empty()) {
      auto fecha = s.find('>', i + 2);
      if (fecha == std::string_view::npos) {
        literal("$<");
        i += 2;
        continue;
      }
      // An unknown name stands for nothing, as in JavaScript.
      if (auto* n = p.numeroDe(s.substr(i + 2, fecha - i - 2))) pecas.push_back({Peca::Tipo::grupo, {}, *n});
      i = fecha + 1;
    } else {
      literal("$");
      ++i;
    }
  }
  return pecas;
}

} // namespace

const std::optional<Trecho>& Correspondencia::grupo(std::size_t numero) const {
  if (numero >= grupos_.size()) throw std::out_of_range("no group " + std::to_string(numero));
  return grupos_[numero];
}

const std::optional<Trecho>& Correspondencia::grupo(std::string_view nome) const {
  const std::size_t* n = padrao_->numeroDe(nome);
  if (!n) throw std::out_of_range("no group named " + std::string(nome));
  return grupos_[*n];
}

Regex::Regex(std::string_view padrao, OpcoesDeRegex opcoes) {
  std::unique_ptr<pcre2_compile_context, SoltarContexto> contexto(pcre2_compile_context_create(nullptr));
  if (!contexto) throw std::bad_alloc();
  pcre2_set_newline(contexto.get(), PCRE2_NEWLINE_ANYCRLF);
  pcre2_set_compile_extra_options(contexto.get(), PCRE2_EXTRA_ALT_BSUX);

  uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                   PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX;
  if (opcoes.ignorarCaixa) flags |= PCRE2_CASELESS;
  if (opcoes.multilinha) flags |= PCRE2_MULTILINE;
  if (opcoes.pontoTudo) flags |= PCRE2_DOTALL;

  int erro = 0;
  PCRE2_SIZE onde = 0;
  auto fonte = reinterpret_cast<PCRE2_SPTR>(padrao.data() ? padrao.data() : "");
  pcre2_code* codigo = pcre2_compile(fonte, padrao.size(), flags, &erro, &onde, contexto.get());
  if (!codigo) throw ErroDeRegex(mensagemDoPcre(erro), onde);

  auto p = std::make_shared<PadraoCompilado>();
  p->codigo = codigo;
  if (opcoes.limiteDePassos || opcoes.limiteDeProfundidade) {
    p->contexto = pcre2_match_context_create(nullptr);
    if (!p->contexto) throw std::bad_alloc();
    if (opcoes.limiteDePassos) pcre2_set_match_limit(p->contexto, opcoes.limiteDePassos);
    if (opcoes.limiteDeProfundidade) pcre2_set_depth_limit(p->contexto, opcoes.limiteDeProfundidade);
  }
  // Without a JIT (or with too little memory for it) the interpreter serves.
  pcre2_jit_compile(codigo, PCRE2_JIT_COMPLETE);

  uint32_t capturas = 0, quantosNomes = 0, tamanhoDaEntrada = 0;
  PCRE2_SPTR tabela = nullptr;
  pcre2_pattern_info(codigo, PCRE2_INFO_CAPTURECOUNT, &capturas);
  pcre2_pattern_info(codigo, PCRE2_INFO_NAMECOUNT, &quantosNomes);
  pcre2_pattern_info(codigo, PCRE2_INFO_NAMEENTRYSIZE, &tamanhoDaEntrada);
  pcre2_pattern_info(codigo, PCRE2_INFO_NAMETABLE, &tabela);
  p->grupos = capturas;
  for (uint32_t i = 0; i < quantosNomes; ++i) {
    PCRE2_SPTR entrada = tabela + std::size_t(i) * tamanhoDaEntrada;
    std::size_t numero = (std::size_t(entrada[0]) << 8) | entrada[1];
    p->nomes.emplace_back(reinterpret_cast<const char*>(entrada + 2), numero);
  }
  p_ = std::move(p);
}

std::size_t Regex::grupos() const { return p_->grupos; }

bool Regex::testar(std::string_view texto) const {
  auto dados = dadosPara(*p_);
  return casar(*p_, texto, 0, dados.get());
}

namespace {

std::vector<std::optional<Trecho>> gruposDe(std::string_view texto, pcre2_match_data* dados, std::size_t grupos) {
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(dados);
  std::size_t pares = pcre2_get_ovector_count(dados);
  std::vector<std::optional<Trecho>> r(grupos + 1);
  for (std::size_t i = 0; i <= grupos && i < pares; ++i) {
    PCRE2_SIZE inicio = ov[2 * i], fim = ov[2 * i + 1];
    if (inicio == PCRE2_UNSET) continue;
    fim = std::max(inicio, fim);
    r[i] = Trecho{inicio, fim, std::string(texto.substr(inicio, fim - inicio))};
  }
  return r;
}

} // namespace

std::optional<Correspondencia> Regex::buscar(std::string_view texto, std::size_t inicio) const {
  if (inicio > texto.size()) return std::nullopt;
  auto dados = dadosPara(*p_);
  if (!casar(*p_, texto, inicio, dados.get())) return std::nullopt;
  Correspondencia c;
  c.grupos_ = gruposDe(texto, dados.get(), p_->grupos);
  c.padrao_ = p_;
  return c;
}

std::vector<Correspondencia> Regex::todas(std::string_view texto) const {
  std::vector<Correspondencia> r;
  auto dados = dadosPara(*p_);
  for (std::size_t pos = 0; pos != std::string_view::npos && casar(*p_, texto, pos, dados.get());) {
    Correspondencia c;
    c.grupos_ = gruposDe(texto, dados.get(), p_->grupos);
    c.padrao_ = p_;
    r.push_back(std::move(c));
    pos = depoisDe(texto, pcre2_get_ovector_pointer(dados.get()));
  }
  return r;
}

std::string Regex::substituir(std::string_view texto, std::string_view substituicao, Ocorrencias quais) const {
  const auto pecas = lerSubstituicao(substituicao, *p_);
  auto dados = dadosPara(*p_);
  std::string saida;
  std::size_t copiado = 0;
  for (std::size_t pos = 0; pos != std::string_view::npos && casar(*p_, texto, pos, dados.get());) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(dados.get());
    std::size_t inicio = ov[0], fim = std::max(ov[0], ov[1]);
    saida.append(texto.substr(copiado, inicio - copiado));
    for (const auto& peca : pecas) {
      switch (peca.tipo) {
      case Peca::Tipo::literal: saida += peca.literal; break;
      case Peca::Tipo::tudo: saida.append(texto.substr(inicio, fim - inicio)); break;
      case Peca::Tipo::antes: saida.append(texto.substr(0, inicio)); break;
      case Peca::Tipo::depois: saida.append(texto.substr(fim)); break;
      case Peca::Tipo::grupo:
        if (ov[2 * peca.grupo] != PCRE2_UNSET)
          saida.append(texto.substr(ov[2 * peca.grupo], ov[2 * peca.grupo + 1] - ov[2 * peca.grupo]));
        break;
      }
    }
    copiado = fim;
    if (quais == Ocorrencias::primeira) break;
    pos = depoisDe(texto, ov);
  }
  saida.append(texto.substr(copiado));
  return saida;
}

} // namespace base
