// The argument rules of the link's commands: the only guard between the
// window and the local controller, so every value is checked for kind and
// size here.
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "mensagens/atendente/porta_atendimento_conversa.hpp"
#include "mensagens/ligacao/janelas_mensagens.hpp"

namespace zerezi {

namespace regras_janela_detalhe {

using Validar = std::function<bool(const JsonJanela&)>;

struct Campo {
  Validar validar;
  bool opcional = false;
};

using Regras = std::map<std::string, Campo, std::less<>>;

bool semControle(std::string_view s) {
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

Validar id() {
  return [](const JsonJanela& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    const auto n = unidadesUtf16(s);
    return n >= 1 && n <= 512 && semControle(s);
  };
}

Validar ouVazio(Validar regra) {
  return [regra = std::move(regra)](const JsonJanela& v) {
    return (v.is_string() && v.get_ref<const std::string&>().empty()) || regra(v);
  };
}

Validar padrao(const char* expressao, std::size_t maximo = SIZE_MAX) {
  auto re = std::make_shared<const std::regex>(expressao, std::regex::ECMAScript);
  return [re, maximo](const JsonJanela& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    return unidadesUtf16(s) <= maximo && std::regex_match(s, *re);
  };
}

Validar cap() { return padrao("[A-Za-z0-9_-]{1,160}"); }

Validar texto(std::size_t maximo, bool vazio) {
  return [maximo, vazio](const JsonJanela& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    const auto n = unidadesUtf16(s);
    return n <= maximo && (vazio || n >= 1) && s.find('\0') == std::string::npos;
  };
}

Validar numero(std::int64_t minimo, std::int64_t maximo) {
  return [minimo, maximo](const JsonJanela& v) {
    if (v.is_number_unsigned()) {
      const auto x = v.get<std::uint64_t>();
      return maximo >= 0 && x <= static_cast<std::uint64_t>(maximo) &&
             (minimo <= 0 || x >= static_cast<std::uint64_t>(minimo));
    }
    if (!v.is_number_integer()) return false;
    const auto x = v.get<std::int64_t>();
    return x >= minimo && x <= maximo;
  };
}

Validar escolha(std::set<std::string, std::less<>> valores) {
  return [valores = std::move(valores)](const JsonJanela& v) {
    return v.is_string() && valores.count(v.get_ref<const std::string&>()) > 0;
  };
}

Validar lista(Validar elemento, std::size_t maximo) {
  return [elemento = std::move(elemento), maximo](const JsonJanela& v) {
    if (!v.is_array() || v.size() > maximo) return false;
    for (const auto& e : v)
      if (!elemento(e)) return false;
    return true;
  };
}

Validar bandeira() {
  return [](const JsonJanela& v) { return v.is_boolean(); };
}

Validar nomeDeArquivo() {
  return [](const JsonJanela& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    const auto n = unidadesUtf16(s);
    return n >= 1 && n <= 255 && s.find_first_of(std::string_view("\0/\\\r\n", 5)) == std::string::npos;
  };
}

Validar pedacoBase64() {
  return [](const JsonJanela& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() > 87'384) return false;
    std::string bytes;
    return deBase64Padrao(s, bytes) && !bytes.empty() && bytes.size() <= kTamanhoDaParte;
  };
}

constexpr std::int64_t k2a53 = 9'007'199'254'740'992;

Campo req(Validar v) { return {std::move(v), false}; }
Campo opt(Validar v) { return {std::move(v), true}; }

std::map<ComandoJanelaMensagens, Regras> montar() {
  using C = ComandoJanelaMensagens;
  const auto texto64k = texto(65'536, true);
  const Validar chave = [](const JsonJanela& v) {
    return v.is_string() && chaveDeTentativaValida(v.get_ref<const std::string&>());
  };
  std::map<ComandoJanelaMensagens, Regras> t;
  t[C::ler] = {{"limite", opt(numero(1, 200))}, {"antes", opt(numero(0, k2a53))}};
  t[C::guardarRascunho] = {{"texto", req(texto64k)}, {"textoEsperado", req(texto64k)}};
  t[C::destinosEncaminhamento] = {{"mensagemId", req(id())}};
  t[C::verificarEnvio] = {{"mensagemId", req(id())}};
  t[C::arquivoParaSistema] = {{"mensagemId", req(id())}};
  t[C::fixar] = {{"mensagemId", req(ouVazio(id()))}};
  t[C::digitando] = {{"ativo", req(bandeira())},
                     {"estado", opt(escolha({"digitando", "gravando"}))},
                     {"ultima", opt(ouVazio(id()))}};
  t[C::reagir] = {{"mensagemId", req(id())},
                  {"emoji", req(escolha({"\U0001F44D", "\u2764\uFE0F", "\U0001F602", "\U0001F62E", "\U0001F622",
                                         "\U0001F64F", ""}))}};
  t[C::encaminhar] = {{"mensagemId", req(id())}, {"capacidade", req(cap())}};
  t[C::transferirSite] = {{"capacidade", req(cap())}};
  t[C::atribuir] = {{"capacidade", req(ouVazio(cap()))}};
  t[C::definirModo] = {{"modo", req(escolha({"padrao", "desligado", "sugerir", "automatico"}))}};
  t[C::etiquetar] = {{"etiquetas", req(lista(texto(160, false), 80))}};
  t[C::concluirSite] = {{"motivo", req(escolha({"resolvida", "semResposta", "outro"}))}};
  t[C::enviarModelo] = {{"capacidade", req(cap())}, {"variaveis", req(lista(texto(4'096, true), 128))}};
  t[C::obterMidia] = {{"mensagemId", req(id())},
                      {"inicio", req(numero(0, static_cast<std::int64_t>(kMaiorArquivoJanela)))},
                      {"limite", req(numero(1, static_cast<std::int64_t>(kTamanhoDaParte)))}};
  t[C::enviarTexto] = {{"texto", req(texto64k)}, {"respondeA", opt(ouVazio(id()))}, {"sugestao", opt(texto64k)}};
  t[C::enviarNota] = {{"texto", req(texto64k)}, {"mencoes", opt(lista(id(), 128))}};
  t[C::anexoIniciar] = {
      {"nome", req(nomeDeArquivo())},
      {"mime", req(padrao("[a-z0-9][a-z0-9!#$&^_.+-]*/[a-z0-9][a-z0-9!#$&^_.+-]*", 120))},
      {"total", req(numero(1, static_cast<std::int64_t>(kMaiorArquivoJanela)))},
      {"legenda", opt(texto64k)},
      {"voz", opt(bandeira())}};
  t[C::anexoParte] = {{"uploadcap", req(cap())}, {"indice", req(numero(0, 255))}, {"bytesBase64", req(pedacoBase64())}};
  t[C::anexoCancelar] = {{"uploadcap", req(cap())}};
  t[C::enviarAnexo] = {{"uploadcap", req(cap())}};
  t[C::atendimentoPrioridade] = {{"prioridade", req(escolha({"baixa", "normal", "alta", "urgente"}))}};
  t[C::atendimentoEquipe] = {{"idOferecido", req(id())}};
  t[C::atendimentoEtiquetas] = {{"idsOferecidos", req(lista(id(), 100))}};
  t[C::atendimentoEstado] = {{"estado", req(escolha({"aberta", "resolvida", "adiada"}))},
                             {"adiarAte", opt(numero(0, k2a53))}};
  t[C::atendimentoEnviarResposta] = {{"idOferecido", req(id())}, {"chaveDaTentativa", req(chave)}};
  t[C::atendimentoAplicarMacro] = {{"idOferecido", req(id())}, {"chaveDaTentativa", req(chave)}};
  t[C::atendimentoRegistrarConsentimento] = {
      {"ativo", req(bandeira())}, {"fonte", req(texto(120, true))}, {"evidencia", req(texto(500, true))}};
  return t;
}

const std::map<ComandoJanelaMensagens, Regras>& tabela() {
  static const auto t = montar();
  return t;
}

} // namespace regras_janela_detalhe

void validarArgumentosJanelaMensagens(ComandoJanelaMensagens comando, const JsonJanela& argumentos) {
  using namespace regras_janela_detalhe;
  static const Regras kVazio;
  if (!argumentos.is_object()) throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::protocolo);
  const auto it = tabela().find(comando);
  const Regras& regras = it == tabela().end() ? kVazio : it->second;
  for (auto a = argumentos.begin(); a != argumentos.end(); ++a)
    if (regras.find(a.key()) == regras.end()) throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::protocolo);
  for (const auto& [nome, campo] : regras) {
    const auto v = argumentos.find(nome);
    if (v == argumentos.end()) {
      if (!campo.opcional) throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::protocolo);
    } else if (!campo.validar(*v)) {
      throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::protocolo);
    }
  }
}

} // namespace zerezi
