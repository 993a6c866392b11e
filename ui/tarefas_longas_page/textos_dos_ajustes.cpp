#include "ui/tarefas_longas_page/textos_dos_ajustes.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <glib.h>

#include "base/numeros.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"

namespace zerezi {

namespace {

std::string umaCasa(double v) { return base::decimalFixo(v, 1); }

std::string reais(std::int64_t centavos) {
  char b[48];
  std::snprintf(b, sizeof b, "R$ %lld.%02lld", static_cast<long long>(centavos / 100),
                static_cast<long long>(centavos % 100));
  return b;
}

// The list offered, with the value shown added when it is not one of them.
std::vector<std::int64_t> comAtual(std::vector<std::int64_t> lista, std::int64_t atual) {
  if (std::find(lista.begin(), lista.end(), atual) == lista.end()) lista.push_back(atual);
  std::sort(lista.begin(), lista.end());
  return lista;
}

template <typename F>
std::vector<std::pair<std::string, std::string>> opcoes(const std::vector<std::int64_t>& valores, F rotulo) {
  std::vector<std::pair<std::string, std::string>> r;
  for (std::int64_t v : valores) r.emplace_back(std::to_string(v), rotulo(v));
  return r;
}

std::vector<std::int64_t> deUmA(std::int64_t n) {
  std::vector<std::int64_t> r;
  for (std::int64_t i = 1; i <= n; ++i) r.push_back(i);
  return r;
}

std::string cpu(std::int64_t v) { return v >= 100 ? t(std::string("Sem teto adicional")) : std::to_string(v) + "%"; }

} // namespace

std::vector<std::pair<PerfilTarefaLonga, const char*>> rotulosDosPerfis(bool hostSsh) {
  return {{PerfilTarefaLonga::recomendado, hostSsh ? "Recomendado para o host SSH" : "Recomendado para este PC"},
          {PerfilTarefaLonga::foco, "Modo foco"},
          {PerfilTarefaLonga::maximo, "Máximo"},
          {PerfilTarefaLonga::personalizado, "Personalizado"}};
}

std::string rotuloDeTamanho(std::int64_t mb) {
  if (mb < 1024) return std::to_string(mb) + " MB";
  if (mb % 1024 == 0) return std::to_string(mb / 1024) + " GB";
  return umaCasa(static_cast<double>(mb) / 1024.0) + " GB";
}

std::string resumoDoPerfil(const LimitesTarefaLonga& l, const HardwareTarefaLonga& h) {
  std::string r = t(std::string("Tarefas simultâneas")) + ": " + std::to_string(l.simultaneas) + " · " +
                  t(std::string("CPU")) + ": " + std::to_string(l.simultaneas * l.cpuPercentual) + "% · ";
  if (h.medido) r += t(std::string("Núcleos lógicos")) + ": " + std::to_string(h.nucleos) + " · ";
  return r + t(std::string("Memória por tarefa")) + ": " + umaCasa(static_cast<double>(l.memoriaMb) / 1024.0) + " GB";
}

std::vector<CampoDaPolitica> camposDaPolitica(const LimitesTarefaLonga& s, const LimitesTarefaLonga& r,
                                              const ValoresDaPolitica& v) {
  std::vector<CampoDaPolitica> c;
  auto duracao = [](std::int64_t m) { return duracaoCurtaDaMissao(std::chrono::minutes(m)); };
  auto texto = [](std::int64_t n) { return std::to_string(n); };
  c.push_back({"campo-duracao", "Duração máxima", nullptr,
               opcoes(comAtual({120, 240, 480, 720, 1440, 2880}, v.duracao), duracao), std::to_string(v.duracao),
               std::nullopt});
  c.push_back({"campo-simultaneas", "Missões simultâneas", nullptr, opcoes(deUmA(8), texto),
               std::to_string(s.simultaneas), r.simultaneas < s.simultaneas});
  c.push_back({"campo-processos", "Processos simultâneos",
               "Evita que builds e instalações concorrentes disputem todos os núcleos do aparelho.",
               opcoes(deUmA(8), texto), std::to_string(s.processosLocais), r.processosLocais < s.processosLocais});
  c.push_back({"campo-processos-por-tarefa", "Processos por tarefa",
               "Limita compiladores, workers e watchers abertos por uma única missão.",
               opcoes(comAtual({4, 8, 16, 32, 64, 128, 256, 512}, s.processosPorTarefa), texto),
               std::to_string(s.processosPorTarefa), r.processosPorTarefa < s.processosPorTarefa});
  c.push_back({"campo-memoria", "Memória por tarefa",
               "Mede o comando e todos os processos filhos; ao ultrapassar, encerra a árvore e preserva o checkpoint.",
               opcoes(comAtual({512, 1024, 2048, 4096, 8192, 16384, 32768, 65536}, s.memoriaMb), rotuloDeTamanho),
               std::to_string(s.memoriaMb), r.simultaneas * r.memoriaMb < s.simultaneas * s.memoriaMb});
  c.push_back({"campo-cpu", "CPU por tarefa",
               "Tolera picos curtos e interrompe somente após uso sustentado acima do limite.",
               opcoes(comAtual({50, 60, 70, 80, 90, 100}, s.cpuPercentual), cpu), std::to_string(s.cpuPercentual),
               s.cpuPercentual * s.simultaneas > 50});
  c.push_back({"campo-rede", "Rede da missão", "Sem rede só inicia quando o sistema consegue impor o bloqueio de verdade.",
               {{"permissoes", t(std::string("Conforme permissões do Zerezi"))},
                {"bloqueada", t(std::string("Sem acesso à rede"))}},
               v.rede, std::nullopt});
  c.push_back({"campo-reserva", "Reserva de disco",
               "Não inicia tarefas quando o projeto ou a pasta interna ficarem abaixo desta reserva.",
               opcoes(comAtual({512, 1024, 2048, 5120, 10240, 20480, 51200}, s.reservaDiscoMb), rotuloDeTamanho),
               std::to_string(s.reservaDiscoMb), s.reservaDiscoMb < r.reservaDiscoMb});
  const std::vector<std::pair<std::string, std::string>> perda = {
      {"aguardar", t(std::string("Aguardar e retomar"))}, {"pausar", t(std::string("Pausar para revisar"))}};
  c.push_back({"campo-perda-rede", "Se a rede cair", nullptr, perda, v.perdaRede, std::nullopt});
  c.push_back({"campo-perda-ssh", "Se o SSH cair", nullptr, perda, v.perdaSsh, std::nullopt});
  c.push_back({"campo-orcamento", "Orçamento de API", nullptr,
               opcoes(comAtual({0, 1000, 2500, 5000, 10000}, v.orcamento),
                      [](std::int64_t cents) { return cents == 0 ? t(std::string("Sem teto adicional")) : reais(cents); }),
               std::to_string(v.orcamento), std::nullopt});
  return c;
}

std::vector<std::pair<std::string, std::string>> linhasDoResumo(const LimitesTarefaLonga& s,
                                                                const std::optional<ProtecaoNaTela>& protecao) {
  auto linha = [](const char* rotulo, const std::string& valor) { return t(std::string(rotulo)) + ": " + valor; };
  std::vector<std::pair<std::string, std::string>> r;
  r.emplace_back(linha("Processos locais em segundo plano", std::to_string(s.processosLocais)),
                 t(std::string("Motores locais mantêm o teto curto por ciclo e obedecem ao número máximo de missões "
                               "simultâneas.")));
  r.emplace_back(linha("Processos por tarefa", std::to_string(s.processosPorTarefa)),
                 t(std::string("Limita compiladores, workers e watchers abertos por uma única missão.")));
  r.emplace_back(linha("CPU máxima por tarefa", cpu(s.cpuPercentual)),
                 t(std::string("Picos de compilação são preservados; somente uso alto sustentado encerra a árvore e "
                               "mantém o checkpoint.")));
  r.emplace_back(linha("Memória máxima por tarefa", rotuloDeTamanho(s.memoriaMb)),
                 t(std::string("O Zerezi mede a árvore inteira do processo local e interrompe antes que ela esgote o "
                               "aparelho.")));
  r.emplace_back(linha("Reserva mínima de disco", rotuloDeTamanho(s.reservaDiscoMb)),
                 t(std::string("Não inicia tarefas quando o projeto ou a pasta interna ficarem abaixo desta reserva.")));
  if (!protecao) {
    r.emplace_back(t(std::string("Proteção do host SSH")),
                   t(std::string("A proteção nativa é conferida no host a cada início de tarefa. O diagnóstico deste "
                                 "PC não se aplica ao SSH.")));
  } else {
    r.emplace_back(t(std::string(protecao->forte ? "Proteção forte do sistema" : "Proteção monitorada")),
                   protecao->verificando ? t(std::string("Verificando a proteção disponível neste aparelho…"))
                                         : protecao->mecanismo + " · " + t(protecao->detalhe));
  }
  return r;
}

const char* rotuloEstadoExterno(EstadoExecucaoExterna estado) {
  switch (estado) {
  case EstadoExecucaoExterna::aguardando: return "Aguardando";
  case EstadoExecucaoExterna::rodando: return "Em execução";
  case EstadoExecucaoExterna::pausada: return "Pausada";
  case EstadoExecucaoExterna::concluida: return "Concluída";
  case EstadoExecucaoExterna::falhou: return "Falhou";
  case EstadoExecucaoExterna::cancelada: return "Cancelada";
  }
  return "Falhou";
}

std::string linhaDoRegistroExterno(const RegistroExecucaoExterna& r, const std::string& executor) {
  std::string s = executor + " · " + t(std::string(rotuloEstadoExterno(r.state)));
  if (r.queuePosition >= 1) s += " · " + std::to_string(r.queuePosition) + t(std::string("º na fila"));
  if (r.estimatedCostCents > 0) s += " · " + reais(r.estimatedCostCents);
  if (!r.artifacts.empty()) s += " · " + std::to_string(r.artifacts.size()) + " " + t(std::string("artefatos"));
  if (!r.error.empty()) s += " · " + r.error;
  return s;
}

std::string textoDaEstimativa(const std::optional<std::int64_t>& centavos) {
  return centavos ? reais(*centavos) : t(std::string("Custo não informado pelo executor"));
}

std::int64_t minutosDoTexto(const std::string& texto) {
  const std::string s = base::aparar(texto);
  std::int64_t v = 0;
  const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
  return s.empty() || erro != std::errc() || fim != s.data() + s.size() ? 45 : v;
}

std::int64_t centavosDoTexto(const std::string& texto) {
  std::string s = base::aparar(texto);
  std::replace(s.begin(), s.end(), ',', '.');
  char* fim = nullptr;
  const double v = g_ascii_strtod(s.c_str(), &fim); // the comma became a point
  if (s.empty() || fim != s.c_str() + s.size() || !std::isfinite(v)) return 0;
  return std::llround(v * 100);
}

} // namespace zerezi
