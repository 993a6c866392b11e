#include "core/memoria_projeto/retomada_duravel.hpp"

#include <algorithm>
#include <regex>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi::retomada_duravel {
namespace {

std::string rotuloDe(const nlohmann::ordered_json& entrada) {
  for (const char* chave : {"rotulo", "ferramenta"}) {
    if (base::campo::membro(entrada, chave)) return base::campo::formaDeTexto(entrada, chave);
  }
  return "";
}

std::string sha256Da(const std::string& texto) {
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()),
                                           texto.size());
  std::string r(hex);
  g_free(hex);
  return r;
}

std::string assinaturaDosItens(std::vector<std::string> itens) {
  std::erase_if(itens, [](const std::string& s) { return s.empty(); });
  if (itens.empty()) return "";
  std::sort(itens.begin(), itens.end());
  itens.erase(std::unique(itens.begin(), itens.end()), itens.end());
  std::string juntos;
  for (const auto& i : itens) juntos += (juntos.empty() ? "" : "|") + i;
  return sha256Da(juntos);
}

bool contemAlgum(const std::string& texto, std::initializer_list<const char*> trechos) {
  for (const char* t : trechos)
    if (texto.find(t) != std::string::npos) return true;
  return false;
}

// The kind of a pending item, so that the same blocker worded anew signs alike.
std::string familiaDaPendencia(const std::string& item) {
  gchar* minusculo = g_utf8_strdown(item.c_str(), -1);
  std::string n;
  bool espaco = false;
  for (const char* c = minusculo; *c; ++c) {
    if (g_ascii_isspace(*c)) {
      espaco = true;
      continue;
    }
    if (espaco && !n.empty()) n += ' ';
    espaco = false;
    n += *c;
  }
  g_free(minusculo);
  if (contemAlgum(n, {"não foram verificadas", "nao foram verificadas", "verificação depois", "verificacao depois",
                      "conferir o resultado persistido"}))
    return "verificacao_pendente";
  if (contemAlgum(n, {"nenhuma ação material", "nenhuma acao material"})) return "sem_acao_material";
  if (contemAlgum(n, {"não foi recuperada", "nao foi recuperada"})) {
    static const std::regex falha("falha em ([a-z0-9_]+)");
    std::smatch m;
    return "falha_nao_recuperada:" + (std::regex_search(n, m, falha) ? m[1].str() : std::string("ferramenta"));
  }
  if (contemAlgum(n, {"persist", "checkpoint"})) return "persistencia";
  if (contemAlgum(n, {"interrompid"})) return "interrupcao";
  static const std::regex uuid("[a-f0-9]{8}(?:-[a-f0-9]{4}){3}-[a-f0-9]{12}");
  static const std::regex caminhoWindows(R"([a-z]:\\[^\s|]+)", std::regex::icase);
  static const std::regex caminho(R"(/[^\s|]+)");
  static const std::regex numero(R"(\b\d+\b)");
  n = std::regex_replace(n, uuid, "<id>");
  n = std::regex_replace(n, caminhoWindows, "<caminho>");
  n = std::regex_replace(n, caminho, "<caminho>");
  return std::regex_replace(n, numero, "<n>");
}

std::string palavraDoEstado(const nlohmann::ordered_json& entrada) {
  const std::string estado = base::campo::formaDeTexto(entrada, "estado", "incerta");
  auto ok = entrada.find("ok");
  if (estado == "concluida" && ok != entrada.end() && ok->is_boolean() && ok->get<bool>()) return "CONFIRMADO";
  if (estado == "incerta") return "INCERTO — VERIFICAR, NÃO REPETIR";
  gchar* maiusculo = g_utf8_strup(estado.c_str(), -1);
  std::string r(maiusculo);
  g_free(maiusculo);
  return r;
}

// Keys sort by UTF-16 code units, as on every other device that signs the
// same call; this differs from byte order only past U+E000.
bool chaveAntesEmUtf16(const std::string& a, const std::string& b) {
  glong na = 0, nb = 0;
  gunichar2* ua = g_utf8_to_utf16(a.c_str(), static_cast<glong>(a.size()), nullptr, &na, nullptr);
  gunichar2* ub = g_utf8_to_utf16(b.c_str(), static_cast<glong>(b.size()), nullptr, &nb, nullptr);
  const bool antes = ua && ub ? std::lexicographical_compare(ua, ua + na, ub, ub + nb) : a < b;
  g_free(ua);
  g_free(ub);
  return antes;
}

// Compact JSON with the keys of every map sorted; a text that is not valid
// UTF-8 is written with replacement characters instead of failing the call.
void escreverCanonico(const nlohmann::ordered_json& v, std::string& saida) {
  constexpr auto trocar = nlohmann::ordered_json::error_handler_t::replace;
  if (v.is_object()) {
    std::vector<const std::string*> chaves;
    for (auto it = v.begin(); it != v.end(); ++it) chaves.push_back(&it.key());
    std::sort(chaves.begin(), chaves.end(), [](auto* a, auto* b) { return chaveAntesEmUtf16(*a, *b); });
    saida += '{';
    for (std::size_t i = 0; i < chaves.size(); ++i) {
      if (i) saida += ',';
      saida += nlohmann::ordered_json(*chaves[i]).dump(-1, ' ', false, trocar);
      saida += ':';
      escreverCanonico(v.at(*chaves[i]), saida);
    }
    saida += '}';
  } else if (v.is_array()) {
    saida += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) saida += ',';
      escreverCanonico(v[i], saida);
    }
    saida += ']';
  } else {
    saida += v.dump(-1, ' ', false, trocar);
  }
}

} // namespace

std::string assinaturaDoBloqueio(const std::vector<std::string>& pendencias) {
  std::vector<std::string> familias;
  for (const auto& p : pendencias) familias.push_back(familiaDaPendencia(p));
  return assinaturaDosItens(std::move(familias));
}

std::string assinaturaDoProgresso(const ExecucaoDaTarefa& execucao) {
  std::vector<std::string> assinaturas;
  for (const auto& v : execucao.diario) {
    const auto& e = v.json();
    if (!e.is_object() || base::campo::formaDeTexto(e, "estado", "") != "concluida") continue;
    auto ok = e.find("ok");
    if (ok == e.end() || !ok->is_boolean() || !ok->get<bool>()) continue;
    assinaturas.push_back(base::campo::formaDeTexto(e, "assinatura", ""));
  }
  return assinaturaDosItens(std::move(assinaturas));
}

ExecucaoDaTarefa copiarParaRetomada(const ExecucaoDaTarefa& execucao, std::int64_t agora, const std::string& mensagemId) {
  ExecucaoDaTarefa c = execucao;
  c.etapa = "recuperando";
  c.pendencias.clear();
  c.exigeAlteracao = false;
  c.retomadaDisponivel = false;
  c.origemRetomadaId = mensagemId;
  c.tentativasRetomada = execucao.tentativasRetomada + 1;
  c.assinaturaBloqueioAnterior = assinaturaDoBloqueio(execucao.pendencias);
  c.assinaturaProgressoAnterior = assinaturaDoProgresso(execucao);
  c.tipoAreaIsolada.clear();
  c.rotuloAreaIsolada.clear();
  c.destinoDaTarefa.clear();
  c.estadoDaPromocao.clear();
  c.mudancasNaArea.clear();
  c.edicaoDireta = false;
  c.comprovante.reset();
  c.atualizadaEm = agora;
  return c;
}

std::optional<MotivoFreioRetomada> motivoParaFrearRetomada(const ExecucaoDaTarefa& execucao) {
  if (!execucao.origemRetomadaId || execucao.tentativasRetomada <= 0) return std::nullopt;
  const std::string bloqueio = assinaturaDoBloqueio(execucao.pendencias);
  if (!bloqueio.empty() && bloqueio == execucao.assinaturaBloqueioAnterior &&
      assinaturaDoProgresso(execucao) == execucao.assinaturaProgressoAnterior)
    return MotivoFreioRetomada::bloqueioRepetido;
  if (execucao.tentativasRetomada >= 3) return MotivoFreioRetomada::tentativasEsgotadas;
  return std::nullopt;
}

bool frearRetomadaRepetida(ExecucaoDaTarefa& execucao, std::int64_t agora, const std::string& textoDoFreio) {
  if (!execucao.retomadaDisponivel || !motivoParaFrearRetomada(execucao)) return false;
  execucao.retomadaDisponivel = false;
  if (std::find(execucao.pendencias.begin(), execucao.pendencias.end(), textoDoFreio) == execucao.pendencias.end())
    execucao.pendencias.push_back(textoDoFreio);
  execucao.atualizadaEm = agora;
  return true;
}

std::string notaDeRetomadaDuravel(const ExecucaoDaTarefa& execucao) {
  std::string linhas;
  for (const auto& v : execucao.diario) {
    const auto& e = v.json();
    if (!e.is_object()) continue;
    linhas += "- " + palavraDoEstado(e) + ": " + rotuloDe(e);
    const std::string saida = base::campo::formaDeTexto(e, "saida", "");
    if (!saida.empty()) linhas += " — " + resumirSaidaInterna(saida);
    linhas += "\n";
  }
  if (linhas.empty()) linhas = "- nenhum resultado de ferramenta foi persistido\n";
  const std::string corpo =
      "[RETOMADA DURÁVEL INTERNA]\nObjetivo original: " + execucao.pedido + "\nPonto seguro: " + execucao.pontoSeguro +
      "\nDiário persistido:\n" + linhas +
      "Continue a partir do estado REAL do projeto. Não repita efeitos confirmados. Para qualquer efeito incerto, "
      "primeiro leia ou teste o estado atual. Reuse verificações válidas e não recrie arquivos de teste temporários já "
      "executados. Não altere um arquivo apenas para produzir atividade. Se a mesma pendência continuar sem um caminho "
      "novo, encerre com um diagnóstico objetivo em vez de repetir o ciclo. Ao terminar, verifique o resultado e "
      "entregue uma conclusão objetiva.";
  return blocoDeContextoInterno(corpo, "retomada_duravel");
}

std::string descreverPontoSeguro(const nlohmann::ordered_json& execucao) {
  const nlohmann::ordered_json* diario = nullptr;
  if (execucao.is_object()) {
    auto it = execucao.find("diario");
    if (it != execucao.end() && it->is_array()) diario = &*it;
  }
  if (diario) {
    for (auto it = diario->rbegin(); it != diario->rend(); ++it) {
      if (it->is_object() && base::campo::formaDeTexto(*it, "estado", "incerta") == "incerta")
        return "A última ação (" + rotuloDe(*it) +
               ") não confirmou o resultado. A retomada vai primeiro conferir o estado atual e não repetirá essa "
               "mesma chamada.";
    }
    for (auto it = diario->rbegin(); it != diario->rend(); ++it) {
      if (!it->is_object()) continue;
      const std::string e = base::campo::formaDeTexto(*it, "estado", "incerta");
      auto ok = it->find("ok");
      if ((e == "concluida" || e == "falhou") && ok != it->end() && ok->is_boolean() && ok->get<bool>())
        return "Último ponto confirmado: " + rotuloDe(*it) + ". A retomada continua depois dele.";
    }
  }
  return "Nenhuma ferramenta confirmou resultado. A retomada reavalia a tarefa desde o estado atual do projeto.";
}

bool prepararInterrupcao(Message& mensagem, std::int64_t agora) {
  if (mensagem.role != "assistant" || mensagem.status != "streaming") return false;
  mensagem.status = "blocked";
  mensagem.error = kErroDeInterrupcao;
  mensagem.updatedAt = agora;
  if (!mensagem.execucao) return true;

  nlohmann::ordered_json j = mensagem.execucao->toJson();
  if (auto it = j.find("diario"); it != j.end() && it->is_array()) {
    for (auto& entrada : *it) {
      if (!entrada.is_object() || base::campo::formaDeTexto(entrada, "estado", "incerta") != "iniciada") continue;
      entrada["estado"] = "incerta";
      entrada["concluiu_em"] = agora;
    }
  }
  const std::string ponto = descreverPontoSeguro(j);
  j["etapa"] = "interrompida";
  j["retomada_disponivel"] = true;
  j["ponto_seguro"] = ponto;
  j["pendencias"] = nlohmann::ordered_json::array({ponto});
  j["atualizada_em"] = agora;
  if (auto lida = ExecucaoDaTarefa::fromJson(j.dump())) mensagem.execucao = std::move(*lida);
  return true;
}

std::string assinaturaDuravel(const PedidoFerramenta& pedido) {
  std::string canonico;
  escreverCanonico(pedido.argumentos.json(), canonico);
  return sha256Da(pedido.nome + ":" + canonico);
}

} // namespace zerezi::retomada_duravel
