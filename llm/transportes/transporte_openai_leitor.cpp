// Reading an OpenAI-compatible answer: the stream line by line, or a whole
// JSON body.
#include "data/registros/geracao_midia.hpp"
#include "llm/transportes/transporte_openai_privado.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

namespace transporte {

namespace {

// Progress of a file being written is told once per this many new lines.
constexpr std::int64_t kLinhasPorAviso = 20;

const ojson& vazio() {
  static const ojson o = ojson::object();
  return o;
}

} // namespace

void LeitorDoFluxoOpenAi::linha(std::string_view linha, std::vector<LlmEvent>& eventos) {
  if (acabou_) return;
  const std::string_view dado = dadoDaLinha(linha);
  if (dado.empty()) return;
  if (dado == "[DONE]") {
    acabou_ = true;
    return;
  }
  if (pedacoComum(dado, eventos)) return;
  const ojson chunk = campo::deFora<ojson>(dado);
  if (!chunk.is_object()) return;
  if (membroPresente(chunk, "error")) throw LlmException(humanError(200, codificar(chunk), provedor_));

  for (auto& e : extrasDoServidor(chunk)) eventos.push_back(std::move(e));
  if (const ojson* u = membroDoTipo(chunk, "usage", ojson::value_t::object)) usage_ = *u;
  if (const ojson* escolhas = membroDoTipo(chunk, "choices", ojson::value_t::array)) {
    for (const auto& c : *escolhas) {
      if (c.is_object()) escolha(chunk, c, eventos);
    }
  }
}

void LeitorDoFluxoOpenAi::escolha(const ojson& chunk, const ojson& c, std::vector<LlmEvent>& eventos) {
  const std::int64_t indice = campo::inteiro(c, "index").value_or(0);
  const ojson* d = membroDoTipo(c, "delta", ojson::value_t::object);
  const ojson& delta = d ? *d : vazio();

  const ojson* geracao = membro(delta, "generation");
  if (!geracao) geracao = membro(chunk, "generation");
  if (geracao) {
    if (auto g = geracao_midia::normalizarGeracaoMidia(*geracao)) eventos.push_back(LlmEvent::generation(std::move(*g)));
  }

  const ojson* raciocinio = membro(delta, "reasoning_content");
  if (!raciocinio) raciocinio = membro(delta, "reasoning");
  if (raciocinio && raciocinio->is_string() && !raciocinio->get_ref<const std::string&>().empty()) {
    eventos.push_back(LlmEvent::raciocinio(raciocinio->get<std::string>()));
  }

  if (const ojson* chamadas = membroDoTipo(delta, "tool_calls", ojson::value_t::array)) {
    for (const auto& ch : *chamadas) {
      if (!ch.is_object()) continue;
      const std::int64_t i = campo::inteiro(ch, "index").value_or(0);
      FragmentoDeChamada f;
      f.id = campo::formaDeTexto(ch, "id");
      if (const ojson* fn = membroDoTipo(ch, "function", ojson::value_t::object)) {
        f.nome = campo::formaDeTexto(*fn, "name");
        f.argumentos = campo::formaDeTexto(*fn, "arguments");
      }
      pedacoDeChamada(i, f, eventos);
    }
  }

  if (indice != 0) return; // other choices only report reasoning and tool calls
  if (const ojson* fim = membroDoTipo(c, "finish_reason", ojson::value_t::string)) {
    if (!fim->get_ref<const std::string&>().empty()) motivoDoFim_ = fim->get<std::string>();
  }
  if (const ojson* conteudo = membro(delta, "content")) {
    if (conteudo->is_string()) {
      if (!conteudo->get_ref<const std::string&>().empty()) eventos.push_back(LlmEvent::delta(conteudo->get<std::string>()));
    } else if (conteudo->is_array()) {
      for (const auto& parte : *conteudo) {
        if (!parte.is_object() || campo::formaDeTexto(parte, "type") != "text") continue;
        if (const ojson* t = membroDoTipo(parte, "text", ojson::value_t::string)) {
          eventos.push_back(LlmEvent::delta(t->get<std::string>()));
        }
      }
    }
  }
}

void LeitorDoFluxoOpenAi::pedacoDeChamada(std::int64_t indice, const FragmentoDeChamada& f,
                                          std::vector<LlmEvent>& eventos) {
  montador_.pedaco(indice, f);
  const auto p = montador_.progresso(indice);
  if (!p || p->linhas < 1) return;
  std::int64_t& relatadas = linhasRelatadas_[indice];
  if (p->linhas < relatadas + kLinhasPorAviso) return;
  relatadas = p->linhas;
  eventos.push_back(LlmEvent::escrevendo(p->arquivo, p->ferramenta, p->linhas));
}

void LeitorDoFluxoOpenAi::terminar(std::vector<LlmEvent>& eventos) {
  auto chamadas = montador_.fechar();
  if (!chamadas.empty()) eventos.push_back(LlmEvent::ferramentas(std::move(chamadas)));
  std::optional<ValorJson> usage;
  if (usage_) usage = ValorJson(std::move(*usage_));
  eventos.push_back(LlmEvent::done(std::move(usage), motivoDoFim_ == "length"));
}

} // namespace transporte

std::vector<LlmEvent> OpenAiCompat::_wholeJson(std::string_view body) {
  using transporte::ojson;
  try {
    const ojson corpo = ojson::parse(body);
    if (!corpo.is_object()) throw std::runtime_error("not an object");
    std::vector<LlmEvent> eventos;
    const ojson* escolhas = transporte::membro(corpo, "choices");
    if (escolhas && !escolhas->empty()) {
      const ojson& primeira = escolhas->at(0);
      const ojson* mensagem = transporte::membroDoTipo(primeira, "message", ojson::value_t::object);
      if (mensagem) {
        const ojson* conteudo = transporte::membroDoTipo(*mensagem, "content", ojson::value_t::string);
        if (conteudo && !conteudo->get_ref<const std::string&>().empty()) {
          eventos.push_back(LlmEvent::delta(conteudo->get<std::string>()));
        }
        const ojson* chamadas = transporte::membroDoTipo(*mensagem, "tool_calls", ojson::value_t::array);
        if (chamadas && !chamadas->empty()) {
          MontadorDeChamadas montador;
          for (std::size_t i = 0; i < chamadas->size(); ++i) {
            const ojson& ch = (*chamadas)[i];
            if (!ch.is_object()) continue;
            FragmentoDeChamada f;
            f.id = base::campo::formaDeTexto(ch, "id");
            if (const ojson* fn = transporte::membroDoTipo(ch, "function", ojson::value_t::object)) {
              f.nome = base::campo::formaDeTexto(*fn, "name");
              f.argumentos = base::campo::formaDeTexto(*fn, "arguments");
            }
            montador.pedaco(static_cast<std::int64_t>(i), f);
          }
          auto prontos = montador.fechar();
          if (!prontos.empty()) eventos.push_back(LlmEvent::ferramentas(std::move(prontos)));
        }
      }
    }
    std::optional<ValorJson> usage;
    if (const ojson* u = transporte::membroDoTipo(corpo, "usage", ojson::value_t::object)) usage = ValorJson(*u);
    eventos.push_back(LlmEvent::done(std::move(usage)));
    return eventos;
  } catch (const std::exception&) {
    throw LlmException("Resposta não reconhecida do provedor.");
  }
}

} // namespace zerezi
