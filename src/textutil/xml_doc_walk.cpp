// Reading below a given node, and taking the elements of a repeated list one after another in one
// pass over their parent's children.
#include <vector>

#include "textutil/xml_doc.h"

namespace qm {

int XmlDoc::walkBelow(int number, std::string_view path) const {
  int reached = number;
  if (!inUse(resolve(reached))) return -1;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    reached = findChild(reached, path.substr(start, end - start));
    if (reached < 0) return -1;
    start = end + 1;
  }
  reached = resolve(reached);
  return inTable(reached) ? reached : -1;
}

int XmlDoc::indexBelow(int number, std::string_view path) const { return walkBelow(number, path); }

std::string XmlDoc::textBelow(int number, std::string_view path) const {
  return std::string(textViewBelow(number, path));
}

std::string_view XmlDoc::textViewBelow(int number, std::string_view path) const {
  const int reached = walkBelow(number, path);
  return reached < 0 ? std::string_view() : store_.text(reached);
}

int XmlDoc::takeEachAtPath(std::string_view path, const std::function<bool(int)>& take,
                           const std::function<bool()>& stop) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  // One pass holds for a tree as loaded or built here; an imported table may link a node twice or
  // in a cycle, and numbered steps ("@2") shift as elements go: those take the literal way.
  if (slash == std::string_view::npos || name.starts_with('@') || importedLinks_) return takeByDeleting(path, take, stop);
  const int parent = walk(path.substr(0, slash));
  if (parent < 0) return takeByDeleting(path, take, stop);  // "" is no path, yet "/x" may be one
  if (!inUse(parent)) return 0;

  // The list is compacted once at the end, so each element costs only its own reading.
  std::vector<bool> taken(static_cast<std::size_t>(store_.count()) + 1, false);
  int count = 0;
  for (const int child : store_.children(parent)) {
    if (!inTable(child) || !store_.isNamed(child, name)) continue;
    if ((stop && stop()) || !take(child)) break;
    releaseSubtree(child);
    taken[static_cast<std::size_t>(child)] = true;
    ++count;
  }
  if (count > 0) {
    store_.eraseChildrenIf(parent, [&](int child) { return inTable(child) && taken[static_cast<std::size_t>(child)]; });
    keepWalkStepsAfterDelete(parent);
  }
  return count;
}

int XmlDoc::takeByDeleting(std::string_view path, const std::function<bool(int)>& take,
                           const std::function<bool()>& stop) {
  int count = 0;
  for (int number = indexAtPath(path); number != -1; number = indexAtPath(path)) {
    if (stop && stop()) break;
    if (!take(number) || nodeState(number) != 1) break;  // the root cannot be deleted
    deleteNode(number);
    ++count;
  }
  return count;
}

}  // namespace qm
