// PowerPoint presentations: a title-and-content deck of our own theme, and
// text replacements per slide in any presentation.
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/documentos_office/documentos_office.hpp"
#include "core/documentos_office/ooxml_privado.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kNsApresentacao =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
constexpr const char* kTipoDeRelacao = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

const char* kGrupoDaArvore =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

// A placeholder shape; `posicao` is its frame on the master, empty elsewhere.
std::string pptForma(int id, const std::string& nome, const std::string& ph, const std::string& posicao,
                     const std::string& paragrafos) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + nome +
         "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr>" +
         posicao + "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" + (paragrafos.empty() ? "<a:p/>" : paragrafos) +
         "</p:txBody></p:sp>";
}

std::string pptParagrafo(const std::string& texto) {
  return "<a:p><a:r><a:rPr lang=\"pt-BR\" dirty=\"0\"/><a:t>" + ooxml::escapar(texto) + "</a:t></a:r></a:p>";
}

std::string pptTextoDe(const Json& v) { return base::campo::comoTexto(v); }

// The bullets of a slide: its list of topics, else one per line of its
// content without a leading "-" or "•"; at most 30.
std::vector<std::string> pptTopicos(const Json& slide) {
  std::vector<std::string> r;
  if (auto it = slide.find("topicos"); it != slide.end() && it->is_array()) {
    for (const auto& t : *it)
      if (std::string s = base::aparar(pptTextoDe(t)); !s.empty()) r.push_back(std::move(s));
  } else {
    std::stringstream s(base::campo::formaDeTexto(slide, "conteudo"));
    for (std::string linha; std::getline(s, linha);) {
      std::string l = base::aparar(linha);
      if (l.starts_with("-")) l = base::aparar(l.substr(1));
      else if (l.starts_with("•")) l = base::aparar(l.substr(std::string("•").size()));
      if (!l.empty()) r.push_back(std::move(l));
    }
  }
  if (r.size() > 30) r.resize(30);
  return r;
}

const char* kTemaDaApresentacao =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Zerezi\"><a:themeElements>"
    "<a:clrScheme name=\"Zerezi\">"
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"1F2937\"/></a:dk2><a:lt2><a:srgbClr val=\"F3F4F6\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"2563EB\"/></a:accent1><a:accent2><a:srgbClr val=\"16A34A\"/></a:accent2>"
    "<a:accent3><a:srgbClr val=\"EA580C\"/></a:accent3><a:accent4><a:srgbClr val=\"9333EA\"/></a:accent4>"
    "<a:accent5><a:srgbClr val=\"0891B2\"/></a:accent5><a:accent6><a:srgbClr val=\"DC2626\"/></a:accent6>"
    "<a:hlink><a:srgbClr val=\"2563EB\"/></a:hlink><a:folHlink><a:srgbClr val=\"7C3AED\"/></a:folHlink>"
    "</a:clrScheme>"
    "<a:fontScheme name=\"Zerezi\">"
    "<a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
    "</a:fontScheme>"
    "<a:fmtScheme name=\"Zerezi\">"
    "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "</a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"19050\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "</a:bgFillStyleLst>"
    "</a:fmtScheme></a:themeElements></a:theme>";

std::string pptMestre() {
  const std::string titulo = "<a:xfrm><a:off x=\"838200\" y=\"365125\"/><a:ext cx=\"10515600\" cy=\"1325563\"/></a:xfrm>"
                             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
  const std::string corpo = "<a:xfrm><a:off x=\"838200\" y=\"1825625\"/><a:ext cx=\"10515600\" cy=\"4351338\"/></a:xfrm>"
                            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
  return std::string(ooxml::kCabecalhoXml) + "<p:sldMaster " + kNsApresentacao +
         "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>" +
         kGrupoDaArvore + pptForma(2, "Título", "<p:ph type=\"title\"/>", titulo, "") +
         pptForma(3, "Texto", "<p:ph type=\"body\" idx=\"1\"/>", corpo, "") +
         "</p:spTree></p:cSld>"
         "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
         "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
         "folHlink=\"folHlink\"/>"
         "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
         "<p:txStyles>"
         "<p:titleStyle><a:lvl1pPr algn=\"l\"><a:defRPr sz=\"4000\" b=\"1\"><a:solidFill><a:schemeClr val=\"tx1\"/>"
         "</a:solidFill><a:latin typeface=\"+mj-lt\"/></a:defRPr></a:lvl1pPr></p:titleStyle>"
         "<p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:spcBef><a:spcPts val=\"1000\"/></a:spcBef>"
         "<a:buFont typeface=\"Arial\"/><a:buChar char=\"•\"/><a:defRPr sz=\"2400\"><a:solidFill>"
         "<a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr>"
         "</p:bodyStyle>"
         "<p:otherStyle><a:defPPr><a:defRPr lang=\"pt-BR\"/></a:defPPr></p:otherStyle>"
         "</p:txStyles></p:sldMaster>";
}

std::string pptLayout() {
  return std::string(ooxml::kCabecalhoXml) + "<p:sldLayout " + kNsApresentacao +
         " type=\"obj\" preserve=\"1\"><p:cSld name=\"Título e conteúdo\"><p:spTree>" + kGrupoDaArvore +
         pptForma(2, "Título", "<p:ph type=\"title\"/>", "", "") +
         pptForma(3, "Conteúdo", "<p:ph idx=\"1\"/>", "", "") +
         "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
}

std::string pptRelacoes(const std::vector<std::pair<std::string, std::string>>& tipoEAlvo) {
  std::string r = std::string(ooxml::kCabecalhoXml) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int i = 0;
  for (const auto& [tipo, alvo] : tipoEAlvo) {
    const std::string t = tipo.find("://") == std::string::npos ? kTipoDeRelacao + tipo : tipo;
    r += "<Relationship Id=\"rId" + std::to_string(++i) + "\" Type=\"" + t + "\" Target=\"" + alvo + "\"/>";
  }
  return r + "</Relationships>";
}

// The number in the slide part's name that a replacement names; a text
// holding a number counts too.
int pptNumeroDoSlide(const Json& s) {
  const Json* v = base::campo::membro(s, "slide");
  double n = 0;
  if (v && v->is_number()) {
    n = v->get<double>();
  } else if (v && v->is_string()) {
    const std::string t = base::aparar(v->get<std::string>());
    char* fim = nullptr;
    n = t.empty() ? 0 : std::strtod(t.c_str(), &fim);
    if (!t.empty() && *fim) n = 0;
  }
  if (!std::isfinite(n) || std::trunc(n) < 1 || std::trunc(n) > 200)
    throw std::runtime_error("O número do slide precisa começar em 1.");
  return static_cast<int>(std::trunc(n));
}

} // namespace

std::string DocumentosOffice::criarPowerPoint(const nlohmann::ordered_json& slides, const std::string& titulo) {
  if (!slides.is_array() || slides.empty() || slides.size() > 200)
    throw std::runtime_error("Informe entre 1 e 200 slides.");
  ooxml::Pacote p;
  const std::string cab = ooxml::kCabecalhoXml;
  const std::string tipo = "application/vnd.openxmlformats-officedocument.presentationml.";
  std::string tipos = cab + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"rels\" "
                            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                            "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"" +
                      tipo + "presentation.main+xml\"/>"
                             "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"" +
                      tipo + "slideMaster+xml\"/>"
                             "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"" +
                      tipo + "slideLayout+xml\"/>"
                             "<Override PartName=\"/ppt/theme/theme1.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
                             "<Override PartName=\"/docProps/core.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                             "<Override PartName=\"/docProps/app.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
  // PowerPoint expects the three property parts even when they say nothing.
  for (const char* parte : {"presProps", "viewProps", "tableStyles"})
    tipos += "<Override PartName=\"/ppt/" + std::string(parte) + ".xml\" ContentType=\"" + tipo + parte + "+xml\"/>";
  std::vector<std::pair<std::string, std::string>> relacoes{{"slideMaster", "slideMasters/slideMaster1.xml"},
                                                            {"theme", "theme/theme1.xml"},
                                                            {"presProps", "presProps.xml"},
                                                            {"viewProps", "viewProps.xml"},
                                                            {"tableStyles", "tableStyles.xml"}};
  std::string ids;
  int numero = 0;
  for (const auto& slide : slides) {
    ++numero;
    if (!slide.is_object()) throw std::runtime_error("Cada slide precisa ser um objeto.");
    const auto itTitulo = slide.find("titulo");
    const std::string tituloDoSlide = base::aparar(itTitulo != slide.end() && !itTitulo->is_null()
                                                       ? pptTextoDe(*itTitulo)
                                                       : "Slide " + std::to_string(numero));
    const auto topicos = pptTopicos(slide);
    std::string corpo;
    for (const auto& t : topicos) corpo += pptParagrafo(t);
    std::string formas = pptForma(2, "Título " + std::to_string(numero), "<p:ph type=\"title\"/>", "",
                                  pptParagrafo(tituloDoSlide));
    if (!corpo.empty()) formas += pptForma(3, "Conteúdo " + std::to_string(numero), "<p:ph idx=\"1\"/>", "", corpo);
    const std::string nome = "slide" + std::to_string(numero) + ".xml";
    p.por("ppt/slides/" + nome, cab + "<p:sld " + kNsApresentacao + "><p:cSld><p:spTree>" + kGrupoDaArvore + formas +
                                    "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    p.por("ppt/slides/_rels/" + nome + ".rels", pptRelacoes({{"slideLayout", "../slideLayouts/slideLayout1.xml"}}));
    tipos += "<Override PartName=\"/ppt/slides/" + nome + "\" ContentType=\"" + tipo + "slide+xml\"/>";
    relacoes.emplace_back("slide", "slides/" + nome);
    ids += "<p:sldId id=\"" + std::to_string(255 + numero) + "\" r:id=\"rId" + std::to_string(relacoes.size()) +
           "\"/>";
  }
  p.por("[Content_Types].xml", tipos + "</Types>");
  p.por("_rels/.rels",
        pptRelacoes({{"officeDocument", "ppt/presentation.xml"},
                     {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                      "docProps/core.xml"},
                     {"extended-properties", "docProps/app.xml"}}));
  p.por("ppt/presentation.xml",
        cab + "<p:presentation " + kNsApresentacao +
            " saveSubsetFonts=\"1\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
            "</p:sldMasterIdLst><p:sldIdLst>" +
            ids +
            "</p:sldIdLst><p:sldSz cx=\"12192000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
            "</p:presentation>");
  p.por("ppt/_rels/presentation.xml.rels", pptRelacoes(relacoes));
  p.por("ppt/slideMasters/slideMaster1.xml", pptMestre());
  p.por("ppt/slideMasters/_rels/slideMaster1.xml.rels",
        pptRelacoes({{"slideLayout", "../slideLayouts/slideLayout1.xml"}, {"theme", "../theme/theme1.xml"}}));
  p.por("ppt/slideLayouts/slideLayout1.xml", pptLayout());
  p.por("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
        pptRelacoes({{"slideMaster", "../slideMasters/slideMaster1.xml"}}));
  p.por("ppt/theme/theme1.xml", cab + kTemaDaApresentacao);
  p.por("ppt/presProps.xml", cab + "<p:presentationPr " + kNsApresentacao + "/>");
  p.por("ppt/viewProps.xml", cab + "<p:viewPr " + kNsApresentacao + "/>");
  p.por("ppt/tableStyles.xml", cab + "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                     "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>");
  p.por("docProps/core.xml", ooxml::propriedadesDoNucleo(titulo));
  p.por("docProps/app.xml", ooxml::propriedadesDoAplicativo("Microsoft Office PowerPoint", numero));
  return p.gravar();
}

std::string DocumentosOffice::editarPowerPoint(const std::string& bytes, const nlohmann::ordered_json& substituicoes) {
  ooxml::validarOriginal(bytes, "apresentação");
  if (!substituicoes.is_array() || substituicoes.empty()) throw std::runtime_error("Informe ao menos uma substituição.");
  ooxml::Pacote pacote = ooxml::Pacote::ler(bytes);
  // Each slide read once: a later replacement sees the earlier ones.
  std::map<std::string, std::unique_ptr<pugi::xml_document>> abertos;
  for (const auto& s : substituicoes) {
    if (!s.is_object()) throw std::runtime_error("Cada substituição precisa ser um objeto.");
    const int n = pptNumeroDoSlide(s);
    const std::string parte = "ppt/slides/slide" + std::to_string(n) + ".xml";
    auto& d = abertos[parte];
    if (!d) {
      if (!pacote.tem(parte)) throw std::runtime_error("Não achei o slide " + std::to_string(n) + ".");
      d = std::make_unique<pugi::xml_document>();
      ooxml::lerXmlEstrito(*d, pacote.parte(parte), parte);
    }
    ooxml::substituirUnico(d->document_element(), s, false);
  }
  for (const auto& [parte, d] : abertos) pacote.por(parte, ooxml::gravarXml(*d));
  return pacote.gravar();
}

} // namespace zerezi
