#include "mensagens/ligacao/janelas_mensagens.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include <glib.h>

namespace zerezi {

namespace janelas_mensagens_detalhe {

constexpr std::array<std::string_view, kQuantidadeDeComandosJanela> kComandos = {
    "ler", "abrir", "fechar", "atualizarCaixa", "registrarFalhaRascunho", "guardarRascunho", "fixar",
    "descartarSugestao", "digitando", "pararDigitacao", "reagir", "destinosEncaminhamento", "encaminhar", "sugerir",
    "resumir", "pessoasAtribuicao", "atribuir", "definirModo", "etiquetar", "assumir", "devolver", "lerEstadoSite",
    "transferenciasSite", "transferirSite", "concluirSite", "reabrirSite", "spamSite", "verificarEnvio",
    "configurarNotificacoesSite", "carregarModelos", "enviarModelo", "obterMidia", "arquivoParaSistema",
    "enviarTexto", "enviarNota", "anexoIniciar", "anexoParte", "anexoCancelar", "enviarAnexo", "atendimentoAbrir",
    "atendimentoCarregar", "atendimentoPrioridade", "atendimentoEquipe", "atendimentoEtiquetas", "atendimentoEstado",
    "atendimentoPedirAvaliacao", "atendimentoEnviarResposta", "atendimentoAplicarMacro",
    "atendimentoRegistrarConsentimento",
};
constexpr std::array<std::string_view, 6> kEstados = {"ok", "emCurso", "rejeitada", "incerta", "consumida", "revogada"};
constexpr std::array<std::string_view, 16> kCodigos = {
    "protocolo", "autorizacao", "origem", "rota", "metodo", "tamanho", "prazo", "filaCheia",
    "sequencia", "conflito", "consumida", "sessaoRevogada", "falhaNoComando", "respostaGrande", "clienteFechado",
    "aceiteConfirmado",
};

template <typename E, std::size_t N>
std::optional<E> deNome(const std::array<std::string_view, N>& nomes, std::string_view nome) {
  for (std::size_t i = 0; i < N; ++i)
    if (nomes[i] == nome) return static_cast<E>(i);
  return std::nullopt;
}

[[noreturn]] void recusar(CodigoJanelaMensagens codigo = CodigoJanelaMensagens::protocolo) {
  throw ErroProtocoloJanelaMensagens(codigo);
}

// Decodes one code point of strict UTF-8 at `i`; -1 when invalid.
std::int32_t proximoCodigo(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int n;
  std::int32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 2;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 3;
    cp = b0 & 0x07;
  } else {
    return -1;
  }
  if (i + static_cast<std::size_t>(n) >= s.size()) return -1;
  for (int k = 1; k <= n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF.
  if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return -1;
  i += static_cast<std::size_t>(n) + 1;
  return cp;
}

bool utf8Valido(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size())
    if (proximoCodigo(s, i) < 0) return false;
  return true;
}

std::u16string paraUtf16(std::string_view s) {
  std::u16string r;
  r.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::int32_t cp = proximoCodigo(s, i);
    if (cp < 0) recusar();
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      r.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      r.push_back(static_cast<char16_t>(cp));
    }
  }
  return r;
}

void escreverTexto(std::string& saida, std::string_view s) {
  if (!utf8Valido(s)) recusar();
  saida.push_back('"');
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
    case '"': saida += "\\\""; break;
    case '\\': saida += "\\\\"; break;
    case 0x08: saida += "\\b"; break;
    case 0x09: saida += "\\t"; break;
    case 0x0A: saida += "\\n"; break;
    case 0x0C: saida += "\\f"; break;
    case 0x0D: saida += "\\r"; break;
    default:
      if (c < 0x20) {
        saida += "\\u00";
        saida.push_back(kHex[c >> 4]);
        saida.push_back(kHex[c & 0xF]);
      } else {
        saida.push_back(ch);
      }
    }
  }
  saida.push_back('"');
}

void escrever(std::string& saida, const JsonJanela& v, int d) {
  if (d > kProfundidadeJanela) recusar();
  switch (v.type()) {
  case JsonJanela::value_t::null: saida += "null"; return;
  case JsonJanela::value_t::boolean: saida += v.get<bool>() ? "true" : "false"; return;
  case JsonJanela::value_t::number_integer: saida += std::to_string(v.get<std::int64_t>()); return;
  case JsonJanela::value_t::number_unsigned: saida += std::to_string(v.get<std::uint64_t>()); return;
  case JsonJanela::value_t::number_float: {
    const double x = v.get<double>();
    if (!std::isfinite(x)) recusar();
    // The library writes the shortest text that reads back, with ".0" on
    // whole values.
    saida += JsonJanela(x).dump();
    return;
  }
  case JsonJanela::value_t::string: escreverTexto(saida, v.get_ref<const std::string&>()); return;
  case JsonJanela::value_t::array: {
    saida.push_back('[');
    bool primeiro = true;
    for (const auto& e : v) {
      if (!primeiro) saida.push_back(',');
      primeiro = false;
      escrever(saida, e, d + 1);
    }
    saida.push_back(']');
    return;
  }
  case JsonJanela::value_t::object: {
    std::vector<std::pair<std::u16string, JsonJanela::const_iterator>> membros;
    membros.reserve(v.size());
    for (auto it = v.begin(); it != v.end(); ++it) membros.emplace_back(paraUtf16(it.key()), it);
    std::sort(membros.begin(), membros.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    saida.push_back('{');
    bool primeiro = true;
    for (const auto& [chave, it] : membros) {
      if (!primeiro) saida.push_back(',');
      primeiro = false;
      escreverTexto(saida, it.key());
      saida.push_back(':');
      escrever(saida, it.value(), d + 1);
    }
    saida.push_back('}');
    return;
  }
  default: recusar();
  }
}

} // namespace janelas_mensagens_detalhe

using namespace janelas_mensagens_detalhe;

std::string_view nomeDe(ComandoJanelaMensagens valor) { return kComandos.at(static_cast<std::size_t>(valor)); }
std::string_view nomeDe(EstadoRespostaJanelaMensagens valor) { return kEstados.at(static_cast<std::size_t>(valor)); }
std::string_view nomeDe(CodigoJanelaMensagens valor) { return kCodigos.at(static_cast<std::size_t>(valor)); }
std::optional<ComandoJanelaMensagens> comandoJanelaDeNome(std::string_view nome) {
  return deNome<ComandoJanelaMensagens>(kComandos, nome);
}
std::optional<EstadoRespostaJanelaMensagens> estadoRespostaJanelaDeNome(std::string_view nome) {
  return deNome<EstadoRespostaJanelaMensagens>(kEstados, nome);
}
std::optional<CodigoJanelaMensagens> codigoJanelaDeNome(std::string_view nome) {
  return deNome<CodigoJanelaMensagens>(kCodigos, nome);
}
std::string textoDe(ComandoJanelaMensagens valor) { return "ComandoJanelaMensagens." + std::string(nomeDe(valor)); }
std::string textoDe(EstadoRespostaJanelaMensagens valor) {
  return "EstadoRespostaJanelaMensagens." + std::string(nomeDe(valor));
}
std::string textoDe(CodigoJanelaMensagens valor) { return "CodigoJanelaMensagens." + std::string(nomeDe(valor)); }

int statusHttpDe(EstadoRespostaJanelaMensagens estado) {
  switch (estado) {
  case EstadoRespostaJanelaMensagens::ok: return 200;
  case EstadoRespostaJanelaMensagens::emCurso: return 202;
  case EstadoRespostaJanelaMensagens::rejeitada: return 409;
  case EstadoRespostaJanelaMensagens::incerta: return 504;
  case EstadoRespostaJanelaMensagens::consumida: return 410;
  case EstadoRespostaJanelaMensagens::revogada: return 403;
  }
  return 500;
}

ErroProtocoloJanelaMensagens::ErroProtocoloJanelaMensagens(CodigoJanelaMensagens codigo)
    : std::runtime_error("janela_mensagens_" + std::string(nomeDe(codigo))), codigo_(codigo) {}

ComandoJanelaMensagensRecusado::ComandoJanelaMensagensRecusado(CodigoJanelaMensagens codigo)
    : std::runtime_error("janela_mensagens_recusado_" + std::string(nomeDe(codigo))), codigo_(codigo) {}

ComandoJanelaMensagensConsumido::ComandoJanelaMensagensConsumido()
    : std::runtime_error("janela_mensagens_aceite_confirmado") {}

std::string jsonCanonicoJanelaMensagens(const JsonJanela& valor, int profundidade) {
  std::string saida;
  escrever(saida, valor, profundidade);
  return saida;
}

JsonJanela decodificarQuadroJanelaMensagens(std::string_view bytes, std::size_t limite) {
  if (bytes.empty() || bytes.size() > limite) recusar(CodigoJanelaMensagens::tamanho);
  if (!utf8Valido(bytes)) recusar();
  // One pass for nesting and duplicate names, which the parser would let
  // through (the last duplicate would silently win).
  struct Aberto {
    bool objeto;
    std::set<std::string> nomes;
  };
  std::vector<Aberto> pilha;
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c == '{' || c == '[') {
      if (pilha.size() >= static_cast<std::size_t>(kProfundidadeJanela)) recusar();
      pilha.push_back({c == '{', {}});
    } else if (c == '}' || c == ']') {
      if (pilha.empty()) recusar();
      pilha.pop_back();
    } else if (c == '"') {
      std::size_t j = i + 1;
      while (j < n && bytes[j] != '"') j += bytes[j] == '\\' ? 2 : 1;
      if (j >= n) recusar();
      std::size_t k = j + 1;
      while (k < n && (bytes[k] == ' ' || bytes[k] == '\n' || bytes[k] == '\r' || bytes[k] == '\t')) ++k;
      if (k < n && bytes[k] == ':' && !pilha.empty() && pilha.back().objeto) {
        std::string nome;
        try {
          nome = JsonJanela::parse(bytes.substr(i, j - i + 1)).get<std::string>();
        } catch (const JsonJanela::exception&) {
          recusar();
        }
        if (!pilha.back().nomes.insert(std::move(nome)).second) recusar();
      }
      i = j;
    }
  }
  JsonJanela valor;
  try {
    valor = JsonJanela::parse(bytes);
  } catch (const JsonJanela::exception&) {
    recusar();
  }
  if (!valor.is_object()) recusar();
  return valor;
}

std::chrono::milliseconds limiteEsperaComandoJanelaMensagens(ComandoJanelaMensagens comando) {
  using C = ComandoJanelaMensagens;
  int classe = 25;
  switch (comando) {
  case C::resumir:
  case C::encaminhar: classe = 150; break;
  case C::sugerir: classe = 120; break;
  case C::enviarAnexo: classe = 90; break;
  case C::atendimentoAbrir: classe = 75; break;
  case C::obterMidia:
  case C::arquivoParaSistema: classe = 60; break;
  case C::enviarNota:
  case C::atendimentoCarregar:
  case C::atendimentoPrioridade:
  case C::atendimentoEquipe:
  case C::atendimentoEtiquetas:
  case C::atendimentoEstado: classe = 50; break;
  case C::verificarEnvio: classe = 20; break;
  case C::ler:
  case C::abrir:
  case C::fechar:
  case C::registrarFalhaRascunho:
  case C::guardarRascunho:
  case C::fixar:
  case C::descartarSugestao:
  case C::digitando:
  case C::pararDigitacao:
  case C::anexoIniciar:
  case C::anexoParte:
  case C::anexoCancelar: classe = 5; break;
  default: break;
  }
  return std::chrono::seconds(classe + 2);
}

PedidoJanelaMensagens::PedidoJanelaMensagens(std::int64_t seq, ComandoJanelaMensagens comando,
                                             const JsonJanela& argumentos)
    : seq_(seq), comando_(comando) {
  if (!argumentos.is_object()) recusar();
  // Read back from the canonical text: key order becomes canonical and a
  // value JSON cannot carry is refused here, not on the other side.
  const std::string texto = jsonCanonicoJanelaMensagens(argumentos);
  try {
    argumentos_ = JsonJanela::parse(texto);
  } catch (const JsonJanela::exception&) {
    recusar();
  }
  if (seq < 1 || seq > kMaiorSeqJanela) recusar(CodigoJanelaMensagens::sequencia);
  validarArgumentosJanelaMensagens(comando_, argumentos_);
  conteudo_ = "[";
  escreverTexto(conteudo_, nomeDe(comando_));
  conteudo_ += ",";
  conteudo_ += texto;
  conteudo_ += "]";
}

PedidoJanelaMensagens PedidoJanelaMensagens::deJson(const JsonJanela& o) {
  if (!o.is_object() || o.size() != 4) recusar();
  const auto v = o.find("versao");
  const auto s = o.find("seq");
  const auto c = o.find("comando");
  const auto a = o.find("argumentos");
  if (v == o.end() || s == o.end() || c == o.end() || a == o.end()) recusar();
  if (!v->is_number_integer() || v->get<std::int64_t>() != 1) recusar();
  if (!s->is_number_integer() || !c->is_string() || !a->is_object()) recusar();
  const auto comando = comandoJanelaDeNome(c->get_ref<const std::string&>());
  if (!comando) recusar();
  // A huge unsigned number would wrap when read as signed.
  if (s->is_number_unsigned() && s->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaiorSeqJanela))
    recusar(CodigoJanelaMensagens::sequencia);
  return PedidoJanelaMensagens(s->get<std::int64_t>(), *comando, *a);
}

JsonJanela PedidoJanelaMensagens::paraJson() const {
  JsonJanela j = JsonJanela::object();
  j["versao"] = 1;
  j["seq"] = seq_;
  j["comando"] = std::string(nomeDe(comando_));
  j["argumentos"] = argumentos_;
  return j;
}

RespostaJanelaMensagens::RespostaJanelaMensagens(std::int64_t seq, EstadoRespostaJanelaMensagens estado,
                                                 std::optional<CodigoJanelaMensagens> codigo, JsonJanela dados)
    : seq_(seq), estado_(estado), codigo_(codigo), dados_(std::move(dados)) {}

RespostaJanelaMensagens RespostaJanelaMensagens::deJson(const JsonJanela& o) {
  if (!o.is_object()) recusar();
  for (auto it = o.begin(); it != o.end(); ++it) {
    const auto& k = it.key();
    if (k != "versao" && k != "seq" && k != "estado" && k != "codigo" && k != "dados") recusar();
  }
  const auto v = o.find("versao");
  if (v == o.end() || !v->is_number_integer() || v->get<std::int64_t>() != 1) recusar();
  const auto s = o.find("seq");
  if (s == o.end() || !s->is_number_integer()) recusar();
  if (s->is_number_unsigned() ? s->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaiorSeqJanela)
                              : (s->get<std::int64_t>() < 0 || s->get<std::int64_t>() > kMaiorSeqJanela))
    recusar();
  const auto e = o.find("estado");
  if (e == o.end() || !e->is_string()) recusar();
  const auto estado = estadoRespostaJanelaDeNome(e->get_ref<const std::string&>());
  if (!estado) recusar();
  std::optional<CodigoJanelaMensagens> codigo;
  if (const auto c = o.find("codigo"); c != o.end()) {
    if (!c->is_string()) recusar();
    codigo = codigoJanelaDeNome(c->get_ref<const std::string&>());
    if (!codigo) recusar();
  }
  JsonJanela dados = nullptr;
  if (const auto d = o.find("dados"); d != o.end()) {
    if (*estado != EstadoRespostaJanelaMensagens::ok) recusar();
    dados = *d;
  }
  return RespostaJanelaMensagens(s->get<std::int64_t>(), *estado, codigo, std::move(dados));
}

JsonJanela RespostaJanelaMensagens::paraJson() const {
  JsonJanela j = JsonJanela::object();
  j["versao"] = 1;
  j["seq"] = seq_;
  j["estado"] = std::string(nomeDe(estado_));
  if (codigo_) j["codigo"] = std::string(nomeDe(*codigo_));
  if (estado_ == EstadoRespostaJanelaMensagens::ok) j["dados"] = dados_;
  return j;
}

std::size_t unidadesUtf16(std::string_view texto) {
  std::size_t n = 0;
  for (const char ch : texto) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

std::string base64Padrao(std::string_view bytes) {
  gchar* t = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(t);
  g_free(t);
  return r;
}

bool deBase64Padrao(std::string_view texto, std::string& saida) {
  static constexpr std::string_view kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  if (texto.size() % 4 != 0) return false;
  if (texto.find_first_not_of(kAlfabeto) != std::string_view::npos) return false;
  const std::string copia(texto);
  gsize n = 0;
  guchar* b = g_base64_decode(copia.c_str(), &n);
  std::string bytes(reinterpret_cast<const char*>(b), n);
  g_free(b);
  // Padding in the middle or stray low bits read as other bytes; only the
  // one exact encoding counts.
  if (base64Padrao(bytes) != texto) return false;
  saida = std::move(bytes);
  return true;
}

} // namespace zerezi
